#include "batch/batch_prompt.h"

#include "core/program.h"

namespace tw {

void batch_prompt(Program& p) {
  p.batch.current_line = -1;
  for (;;) {
    // Lines that a key macro types count as coming from a batch.
    const int from_batch = p.con.con_peek_stuffed() != 0 ? 1 : 0;
    p.con.con_puts("batch>");
    const std::optional<std::string> line = p.editor.line_edit(kBatchPromptWidth);
    p.con.con_puts("\n");
    if (!line) return;
    // A line that is only a comment cleans to nothing and runs nothing.
    const std::string cleaned = BatchRunner::clean_line(*line);
    if (!cleaned.empty()) p.dispatcher.dispatch(cleaned, from_batch);
    p.batch.batch_abort = false;
  }
}

}  // namespace tw
