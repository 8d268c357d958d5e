#include "core/resume_record.h"

namespace tw {

// Not built yet: nothing is kept, so every run starts afresh.
void ResumeRecord::resume_save() {}
void ResumeRecord::resume_load() {}

}  // namespace tw
