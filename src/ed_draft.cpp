#include "ed_draft.h"

#include "beg.h"
#include "toolkit/session.h"

int16_t Main() {
  tk::Session& session = tk::Session::Current();
  session.Show(Beg(), true);
  return 0;
}
