// The communication commands of the batch language: send, sendln, wait,
// nop, break, sendf, waitf, read, waithook, onhook, echo, check, cursor, tee
// and rsfile (command-table handlers).
#pragma once
#include <string>

namespace tw {

class Program;

void cmd_send(Program& p, std::string& args, int from_batch);
void cmd_sendln(Program& p, std::string& args, int from_batch);
void cmd_wait(Program& p, std::string& args, int from_batch);
void cmd_nop(Program& p, std::string& args, int from_batch);
void cmd_break(Program& p, std::string& args, int from_batch);
void cmd_sendf(Program& p, std::string& args, int from_batch);
void cmd_waitf(Program& p, std::string& args, int from_batch);
void cmd_read(Program& p, std::string& args, int from_batch);
void cmd_waithook(Program& p, std::string& args, int from_batch);
void cmd_onhook(Program& p, std::string& args, int from_batch);
void cmd_echo(Program& p, std::string& args, int from_batch);
void cmd_check(Program& p, std::string& args, int from_batch);
void cmd_cursor(Program& p, std::string& args, int from_batch);
void cmd_tee(Program& p, std::string& args, int from_batch);
void cmd_rsfile(Program& p, std::string& args, int from_batch);

}  // namespace tw
