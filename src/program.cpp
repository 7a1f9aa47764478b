#include "program.h"

#include "ed_draft.h"
#include "toolkit/file_services.h"
#include "toolkit/session.h"

int RunQuillmoor(tk::Terminal& terminal, tk::OsFiles& os) {
  tk::FileServices files(os);
  tk::Session session(terminal, files);
  return session.Run([] { Main(); }, "ED_DRAFT");
}
