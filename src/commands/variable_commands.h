// The variable and string commands of the batch language: setusr, delusr,
// local, copy, length, pos, add, swap, push, pop, for, batkey, readbox,
// fopen, fread and fclose (command-table handlers), and the assignment of
// "name=value" that setusr and the usrset switch share.
#pragma once
#include <string>
#include <string_view>

namespace tw {

class Program;

// "name=value": ERRORLEVEL as its number, else the joined pieces of the value.
void user_variable_assign(Program& p, std::string_view assignment, int from_batch);

void cmd_setusr(Program& p, std::string& args, int from_batch);
void cmd_delusr(Program& p, std::string& args, int from_batch);
void cmd_local(Program& p, std::string& args, int from_batch);
void cmd_copy(Program& p, std::string& args, int from_batch);
void cmd_length(Program& p, std::string& args, int from_batch);
void cmd_pos(Program& p, std::string& args, int from_batch);
void cmd_add(Program& p, std::string& args, int from_batch);
void cmd_swap(Program& p, std::string& args, int from_batch);
void cmd_push(Program& p, std::string& args, int from_batch);
void cmd_pop(Program& p, std::string& args, int from_batch);
void cmd_for(Program& p, std::string& args, int from_batch);
void cmd_batkey(Program& p, std::string& args, int from_batch);
void cmd_readbox(Program& p, std::string& args, int from_batch);
void cmd_fopen(Program& p, std::string& args, int from_batch);
void cmd_fread(Program& p, std::string& args, int from_batch);
void cmd_fclose(Program& p, std::string& args, int from_batch);

}  // namespace tw
