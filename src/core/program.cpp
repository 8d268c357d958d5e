#include "core/program.h"

namespace tw {

int Program::main(int, char**) { return 0; }

}  // namespace tw
