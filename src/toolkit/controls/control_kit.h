// SPDX-License-Identifier: MIT
#pragma once
// The control kit: a 3-D command button and a gauge.
#include <cstdint>

#include "toolkit/controls/control.h"
#include "toolkit/controls/controls.h"

namespace tk {

class MhCommand final : public ButtonControl {
 public:
  using ButtonControl::ButtonControl;
  void paint(Screen& screen, int col, int row, bool focused) const override;
};

// A framed bar that shows where Value lies between Min and Max. It refuses a
// Value outside Min..Max and a Max below Min (or Min above Max), the latter
// after telling the user; a refusal is the error "Invalid property value".
// Every accepted change raises Change and shows at once.
class MhGauge final : public Control {
 public:
  MhGauge(ControlOwner& owner, const ControlRow& layout);
  int16_t Value() const { return value_; }
  int16_t Min() const { return min_; }
  int16_t Max() const { return max_; }
  void SetValue(int16_t value);
  void SetMin(int16_t min);
  void SetMax(int16_t max);
  void paint(Screen& screen, int col, int row, bool focused) const override;

 private:
  void changed();
  bool framed_;
  int16_t value_ = 0;
  int16_t min_ = 0;
  int16_t max_ = 0;
};

}  // namespace tk
