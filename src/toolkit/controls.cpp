/*
 * Draws the form controls and turns keys, typed bytes and mouse actions into changes of their
 * state. Text editing is kept in EditLine and list position in ItemList; the text box, list box
 * and combo box hold these and pass input on to them. Mouse positions are relative to the control,
 * while paint gets its place on the screen. Input on lists and options runs through the same
 * setters as program code, so a changed selection raises the click event either way. ItemList does
 * not know its height, so callers pass the visible row count.
 */
#include "toolkit/controls.h"

#include <algorithm>
#include <cctype>

#include "toolkit/form.h"
#include "toolkit/runtime_error.h"
#include "toolkit/session.h"

namespace tk {
namespace {

constexpr uint8_t kDisabledFore = 8;
constexpr uint8_t kAccessKeyFore = 15;
constexpr uint8_t kArrowDown = 0x19;
constexpr uint8_t kArrowUp = 0x18;
constexpr uint8_t kScrollTrack = 0xB0;
constexpr uint8_t kScrollThumb = 0xDB;
constexpr uint8_t kBullet = 0x07;
constexpr int kMaxDropDownRows = 15;

// Alt combinations fail this test, so the controls that use it report them as not handled.
bool IsMoveKey(const InputEvent& e) { return e.type == InputEvent::Type::Key && !e.alt; }

uint8_t ForeFor(const Control& c) { return c.Enabled() ? c.ForeColor() : kDisabledFore; }

}  // namespace

// ---- Label ----

Label::Label(Form& form, const ControlRow& layout)
    : Control(form, layout),
      frame_((layout.flags & kFrameDouble) ? FrameStyle::Double
             : (layout.flags & kFrameSingle) ? FrameStyle::Single
                                           : FrameStyle::None) {}

// Fills each line with as many words as fit, counting bytes. At width 6, "ab cde fg" gives "ab
// cde" and "fg".
std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  // With a width of 0 the loop that cuts long words would never shorten the word and would not
  // end.
  if (width <= 0) return lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      // Pushed even when empty, so blank lines in the middle of a text survive; an empty last line
      // is dropped at the end.
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    if (text[i] == ' ') {
      // Blanks are kept between words but dropped at the start of a line, so a wrapped line begins
      // with its word.
      if (!line.empty()) line += ' ';
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    std::string_view word = text.substr(i, end - i);
    i = end;
    // A word that does not fit on the current line starts a new one; one
    // longer than the whole width is cut into pieces.
    if (static_cast<int>(line.size() + word.size()) > width && !line.empty()) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line.clear();
    }
    // The current line is empty whenever this loop runs, because such a word has just forced a
    // break. At width 5 a word of 12 letters gives two full lines and leaves 2 letters, which
    // later words may join.
    while (static_cast<int>(word.size()) > width) {
      lines.emplace_back(word.substr(0, static_cast<size_t>(width)));
      word.remove_prefix(static_cast<size_t>(width));
    }
    line += word;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void Label::paint(Screen& screen, int col, int row, bool) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  screen.fill(area, ' ', ForeFor(*this), BackColor());
  // A frame takes one cell on each side, so the text area shrinks by two in both directions; lines
  // below it are not drawn.
  const int inset = frame_ == FrameStyle::None ? 0 : 1;
  screen.frame(area, frame_, ForeFor(*this), BackColor());
  const int width = b.width - 2 * inset;
  const int rows = b.height - 2 * inset;
  const auto lines = WrapWords(Caption(), width);
  for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i)
    screen.text(col + inset, row + inset + i, lines[static_cast<size_t>(i)], ForeFor(*this), BackColor(), width);
}

// ---- EditLine ----

void EditLine::set_text(std::string text) {
  text_ = std::move(text);
  // Caret, scroll and mark belong to the old text and could point past the end of the new one, so
  // all three are set afresh.
  caret_ = static_cast<int>(text_.size());
  scroll_ = 0;
  all_selected_ = false;
}

// The selection is the whole text or nothing. The result tells Delete and Backspace that their
// work is done, so they do not remove a further character.
bool EditLine::remove_selection() {
  if (!all_selected_) return false;
  all_selected_ = false;
  text_.clear();
  caret_ = 0;
  return true;
}

bool EditLine::key(Key key) {
  if (key == Key::Delete && remove_selection()) return true;
  const int length = static_cast<int>(text_.size());
  const bool moves = key == Key::Left || key == Key::Right || key == Key::Home || key == Key::End;
  // A caret move drops the mark but keeps the text, and starts from where the caret already stood.
  if (moves) all_selected_ = false;
  switch (key) {
    // The key counts as handled even when the caret is already at the edge and nothing moves.
    case Key::Left: caret_ = std::max(0, caret_ - 1); return true;
    case Key::Right: caret_ = std::min(length, caret_ + 1); return true;
    case Key::Home: caret_ = 0; return true;
    case Key::End: caret_ = length; return true;
    case Key::Delete:
      if (caret_ < length) text_.erase(static_cast<size_t>(caret_), 1);
      return true;
    default: return false;
  }
}

void EditLine::insert(uint8_t byte) {
  // Done before the length test, so typing over a marked text of full length replaces it instead
  // of being refused.
  remove_selection();
  if (text_.size() >= 32767) return;  // the longest text a property holds
  text_.insert(text_.begin() + caret_, static_cast<char>(byte));
  ++caret_;
}

void EditLine::backspace() {
  // The order matters: a marked text is removed as a whole wherever the caret is, and the caret
  // test applies only when nothing was marked.
  if (remove_selection() || caret_ == 0) return;
  text_.erase(static_cast<size_t>(caret_ - 1), 1);
  --caret_;
}

void EditLine::click_at(int offset) {
  all_selected_ = false;
  // Adding the scroll turns a field column into a text position: scroll 4 and column 3 give 7. A
  // click right of the text puts the caret at its end.
  caret_ = std::clamp(scroll_ + offset, 0, static_cast<int>(text_.size()));
}

// Called from paint, where the field width is known. It moves the scroll just far enough to bring
// the caret back into the field.
void EditLine::keep_caret_visible(int width) const {
  const int length = static_cast<int>(text_.size());
  // A text that fits is never scrolled; the caret may then stand just
  // right of the field.
  if (length <= width) {
    scroll_ = 0;
    return;
  }
  if (caret_ < scroll_) scroll_ = caret_;
  if (caret_ >= scroll_ + width) scroll_ = caret_ - width + 1;
  // The upper limit leaves one blank cell for a caret behind the last character: 20 bytes in a
  // field of 10, with the caret at 20, scroll to 11.
  scroll_ = std::clamp(scroll_, 0, length - width + 1);
}

void EditLine::paint(Screen& screen, int col, int row, int width, uint8_t fore, uint8_t back, bool focused) const {
  keep_caret_visible(width);
  const bool marked = focused && all_selected_;
  for (int i = 0; i < width; ++i) {
    const size_t at = static_cast<size_t>(scroll_ + i);
    const bool in_text = at < text_.size();
    // Cells past the end of the text stay plain, so the mark shows how long the text is.
    const bool inverted = marked && in_text;
    screen.put(col + i, row, in_text ? static_cast<uint8_t>(text_[at]) : ' ', inverted ? back : fore,
               inverted ? fore : back, inverted ? kAttrFocus : 0);
  }
  if (focused) screen.set_cursor(col + caret_ - scroll_, row);
}

// ---- TextBox ----

TextBox::TextBox(Form& form, const ControlRow& layout) : Control(form, layout) {
  // The caption from the layout is the starting text.
  edit_.set_text(Caption());
}

void TextBox::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  screen.fill(area, ' ', ForeFor(*this), BackColor());
  if (framed()) {
    screen.frame(area, FrameStyle::Single, ForeFor(*this), BackColor());
    // The edit line sits inside the frame on the middle row: row 1 of a box 3 high.
    edit_.paint(screen, col + 1, row + b.height / 2, b.width - 2, ForeFor(*this), BackColor(), focused);
  } else {
    edit_.paint(screen, col, row, b.width, ForeFor(*this), BackColor(), focused);
  }
  if (focused) screen.add_attr(area, kAttrFocus);
}

bool TextBox::key(const InputEvent& event) { return IsMoveKey(event) && edit_.key(event.key); }

void TextBox::type(uint8_t byte) {
  // Byte 8 is the backspace; other control bytes below 32 are ignored and never enter the text.
  if (byte == 8) edit_.backspace();
  else if (byte >= 32) edit_.insert(byte);
}

void TextBox::mouse(const MouseAt& at) {
  // A frame moves the text one column to the right. A press on the frame's left edge gives -1,
  // which click_at clamps to 0 when nothing is scrolled.
  if (at.action == MouseAction::Press) edit_.click_at(at.col - (framed() ? 1 : 0));
}

// ---- ItemList ----

const std::string& ItemList::at(int16_t position) const {
  if (position < 0 || position >= count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  return items_[static_cast<size_t>(position)];
}

void ItemList::add(std::string item) {
  if (count() == kMaxItems) throw RuntimeError(kOutOfMemory);
  items_.push_back(std::move(item));
}

void ItemList::remove(int16_t position) {
  // Called for its range check alone: a bad position throws before anything is erased.
  at(position);
  items_.erase(items_.begin() + position);
  // Removing the selected item leaves no selection. When an item before it goes, the index steps
  // down to stay on the same item: with 5 selected, removing 2 makes it 4.
  if (index_ == position) index_ = -1;
  else if (index_ > position) --index_;
  // Keeps the first visible line on an existing item, or at 0 once the list is empty.
  top_ = std::clamp(top_, 0, std::max(0, count() - 1));
}

void ItemList::clear() {
  items_.clear();
  index_ = -1;
  top_ = 0;
}

// Does not check the index against the count; the boxes do that before they call.
void ItemList::set_index(int16_t index, int rows) {
  index_ = index;
  if (index < 0 || rows <= 0) return;
  if (index < top_) top_ = index;
  if (index >= top_ + rows) top_ = index - rows + 1;
}

void ItemList::scroll(int delta, int rows) {
  // Moves the view and leaves the selection alone. 12 items in 5 rows allow tops from 0 to 7; a
  // list that fits stays at 0.
  top_ = std::clamp(top_ + delta, 0, std::max(0, count() - rows));
}

// Works out the target without selecting it. Nothing is returned for an empty list or for a key
// that does not move in a list, which lets the caller try another use of the key.
std::optional<int16_t> ItemList::index_for_key(Key key, int rows) const {
  if (items_.empty()) return std::nullopt;
  const int last = count() - 1;
  // A page keeps one line of the previous view, but is at least one line so that the key still
  // moves in a single row.
  const int page = std::max(1, rows - 1);
  int target;
  switch (key) {
    case Key::Up: target = index_ < 0 ? 0 : index_ - 1; break;
    // With no selection the index is -1, so Down lands on the first item without a special case.
    case Key::Down: target = index_ + 1; break;
    case Key::PageUp: target = index_ - page; break;
    case Key::PageDown: target = index_ < 0 ? page : index_ + page; break;
    case Key::Home: target = 0; break;
    case Key::End: target = last; break;
    default: return std::nullopt;
  }
  // Targets beyond either end stop there; Down on the last item returns the last item.
  return static_cast<int16_t>(std::clamp(target, 0, last));
}

int16_t ItemList::index_for_letter(uint8_t letter) const {
  const int n = count();
  const auto wanted = std::toupper(letter);
  for (int step = 1; step <= n; ++step) {
    // The search starts behind the selection, wraps round and tries the selected item last, so
    // repeating a letter walks through its items. With 4 items and index 2 the order is 3, 0, 1,
    // 2. An empty list skips the loop, which also avoids a division by zero.
    const int i = ((index_ < 0 ? -1 : index_) + step) % n;
    const std::string& item = items_[static_cast<size_t>(i)];
    if (!item.empty() && std::toupper(static_cast<unsigned char>(item[0])) == wanted) return static_cast<int16_t>(i);
  }
  // No match answers the current index, so the list box sees no change and raises no click.
  return index_;
}

// ---- ListBox ----

ListBox::ListBox(Form& form, const ControlRow& layout) : Control(form, layout) {}

void ListBox::SetListIndex(int16_t index) {
  if (index < -1 || index >= list_.count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  // Compared before the index is overwritten. The click comes last, so its handler finds the new
  // selection in place; clearing with -1 raises none.
  const bool changed = index != list_.index();
  list_.set_index(index, rows());
  if (changed && index >= 0) raise_click();
}

const std::string& ListBox::List(int16_t index) const { return list_.at(index); }

void ListBox::AddItem(std::string item) { list_.add(std::move(item)); }

void ListBox::RemoveItem(int16_t index) { list_.remove(index); }

std::string ListBox::Text() const { return list_.index() >= 0 ? List(list_.index()) : std::string(); }

void ListBox::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  const uint8_t fore = ForeFor(*this);
  screen.fill(area, ' ', fore, BackColor());
  screen.frame(area, FrameStyle::Single, fore, BackColor());
  const int width = b.width - 2;
  for (int i = 0; i < rows(); ++i) {
    const int line = list_.top() + i;
    // Rows below the last item keep the background filled in above.
    if (line >= list_.count()) break;
    const bool selected = line == list_.index();
    // The selection is shown inverted while the list has the focus, and in
    // white on dark grey otherwise, so it stays readable on any colours.
    const uint8_t line_fore = selected ? (focused ? BackColor() : uint8_t{15}) : fore;
    const uint8_t line_back = selected ? (focused ? fore : uint8_t{8}) : BackColor();
    screen.fill(Rect{col + 1, row + 1 + i, width, 1}, ' ', line_fore, line_back);
    screen.text(col + 1, row + 1 + i, list_.items()[static_cast<size_t>(line)], line_fore, line_back, width);
    if (selected && focused) screen.add_attr(Rect{col + 1, row + 1 + i, width, 1}, kAttrFocus);
  }
  // The scroll bar takes the right frame column when the lines do not fit.
  if (list_.count() > rows() && rows() >= 2) {
    const int bar_col = col + b.width - 1;
    screen.put(bar_col, row + 1, kArrowUp, fore, BackColor());
    screen.put(bar_col, row + rows(), kArrowDown, fore, BackColor());
    const int track = rows() - 2;
    for (int i = 0; i < track; ++i) screen.put(bar_col, row + 2 + i, kScrollTrack, fore, BackColor());
    if (track > 0) {
      const int max_top = list_.count() - rows();
      // Scales the top line to the track so that both ends are reached: 20 items in 7 rows give a
      // track of 5 and a largest top of 13, so top 0 puts the thumb at 0, top 6 at 1 and top 13 at
      // 4.
      const int thumb = max_top == 0 ? 0 : list_.top() * (track - 1) / max_top;
      screen.put(bar_col, row + 2 + thumb, kScrollThumb, fore, BackColor());
    }
  }
  // Without a selected line there is none to carry the focus mark, so the whole box gets it.
  if (focused && list_.index() < 0) screen.add_attr(area, kAttrFocus);
}

bool ListBox::key(const InputEvent& event) {
  if (!IsMoveKey(event)) return false;
  if (event.key == Key::Char) {
    SetListIndex(list_.index_for_letter(event.ch));
    return true;
  }
  const auto target = list_.index_for_key(event.key, rows());
  if (!target) return false;
  SetListIndex(*target);
  return true;
}

void ListBox::mouse(const MouseAt& at) {
  const Rect& b = bounds();
  if (at.action == MouseAction::WheelUp || at.action == MouseAction::WheelDown) {
    // The wheel moves the view by three lines; the selection may leave the visible part.
    list_.scroll(at.action == MouseAction::WheelUp ? -3 : 3, rows());
    return;
  }
  if (at.action != MouseAction::Press) return;
  if (at.col == b.width - 1 && list_.count() > rows()) {
    // The ends of the bar are the arrows and move one line. A press between them moves a whole
    // view, up in the upper half and down in the lower: with 8 rows, rows 2 to 4 go up and rows 5
    // to 7 down.
    if (at.row == 1) list_.scroll(-1, rows());
    else if (at.row == rows()) list_.scroll(1, rows());
    else if (at.row > 1 && at.row < rows()) list_.scroll(at.row - 1 < rows() / 2 ? -rows() : rows(), rows());
    return;
  }
  if (at.row < 1 || at.row > rows()) return;
  const int line = list_.top() + at.row - 1;
  if (line >= list_.count()) return;
  // A second press counts as a double click only on the same line and within the session's time
  // limit.
  const bool second = line == last_click_line_ && at.time_ms - last_click_ms_ <= Session::Current().double_click_ms;
  if (second) {
    // Forgets the pair, so a third quick press starts a new click instead of a second double
    // click.
    last_click_line_ = -1;
    raise_dbl_click();
    return;
  }
  last_click_line_ = static_cast<int16_t>(line);
  last_click_ms_ = at.time_ms;
  SetListIndex(static_cast<int16_t>(line));
}

// ---- ComboBox ----

ComboBox::ComboBox(Form& form, const ControlRow& layout) : Control(form, layout) { edit_.set_text(Caption()); }

// Selects the first item equal to the text, case included, or none. The text is taken either way,
// and no click is raised.
void ComboBox::SetText(std::string text) {
  int16_t match = -1;
  for (int16_t i = 0; i < list_.count(); ++i)
    if (list_.items()[static_cast<size_t>(i)] == text) {
      match = i;
      break;
    }
  list_.set_index(match, drop_down_rows());
  edit_.set_text(std::move(text));
}

void ComboBox::SetListIndex(int16_t index) {
  if (index < -1 || index >= list_.count()) throw RuntimeError(kInvalidPropertyArrayIndex);
  if (index < 0) {
    // Only the list selection is cleared; the text in the field stays.
    list_.set_index(-1, drop_down_rows());
    return;
  }
  choose(index);
}

const std::string& ComboBox::List(int16_t index) const { return list_.at(index); }

void ComboBox::AddItem(std::string item) { list_.add(std::move(item)); }

void ComboBox::RemoveItem(int16_t index) { list_.remove(index); }

void ComboBox::choose(int16_t index) {
  // The text is compared as well as the index: if the user typed over the field, choosing the item
  // that is still selected restores its text and counts as a change.
  const bool changed = index != list_.index() || edit_.text() != list_.items()[static_cast<size_t>(index)];
  list_.set_index(index, drop_down_rows());
  edit_.set_text(list_.items()[static_cast<size_t>(index)]);
  if (changed) raise_click();
}

int ComboBox::drop_down_rows() const {
  // Below the field, as far as the screen goes.
  const int field_row = form().client_row() + bounds().top;
  // Takes off the rows down to and including the field, then two for the frame: a field in row 10
  // of a 25-row screen leaves 12.
  const int room = Screen::kRows - (field_row + 1) - 2;
  // At least 1, even for an empty list or a field at the bottom of the screen, so that the scroll
  // sums get a usable row count.
  return std::max(1, std::min({static_cast<int>(list_.count()), kMaxDropDownRows, room}));
}

Rect ComboBox::drop_down_area() const {
  int widest = 0;
  for (const auto& item : list_.items()) widest = std::max(widest, static_cast<int>(item.size()));
  // Relative to the field, starting on the row below it. A field 10 wide with a longest item of 14
  // gets an area of 16, frame included.
  return Rect{0, 1, std::max(bounds().width, widest + 2), drop_down_rows() + 2};
}

void ComboBox::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const uint8_t fore = ForeFor(*this);
  // The last column is left for the arrow. While the list is open the field is painted as
  // unfocused, which hides its cursor and mark.
  edit_.paint(screen, col, row, b.width - 1, fore, BackColor(), focused && !open_);
  screen.put(col + b.width - 1, row, kArrowDown, BackColor(), 7);
  if (focused) screen.add_attr(Rect{col, row, b.width, 1}, kAttrFocus);
}

void ComboBox::paint_overlay(Screen& screen, int col, int row) const {
  if (!open_) return;
  const Rect d = drop_down_area();
  const Rect area{col + d.left, row + d.top, d.width, d.height};
  screen.fill(area, ' ', 0, 7);
  screen.frame(area, FrameStyle::Single, 0, 7);
  const int rows = d.height - 2;
  for (int i = 0; i < rows; ++i) {
    const int line = list_.top() + i;
    if (line >= list_.count()) break;
    const bool selected = line == list_.index();
    const uint8_t f = selected ? 15 : 0;
    const uint8_t bk = selected ? 1 : 7;
    screen.fill(Rect{area.left + 1, area.top + 1 + i, d.width - 2, 1}, ' ', f, bk);
    screen.text(area.left + 1, area.top + 1 + i, list_.items()[static_cast<size_t>(line)], f, bk, d.width - 2);
    if (selected) screen.add_attr(Rect{area.left + 1, area.top + 1 + i, d.width - 2, 1}, kAttrFocus);
  }
}

bool ComboBox::overlay_contains(int col, int row) const { return open_ && drop_down_area().contains(col, row); }

bool ComboBox::key(const InputEvent& event) {
  if (event.type != InputEvent::Type::Key) return false;
  if ((event.alt && (event.key == Key::Down || event.key == Key::Up)) || event.key == Key::F4) {
    // An empty list does not open.
    open_ = !open_ && list_.count() > 0;
    // Setting the same index again changes no selection; it scrolls the selected line into view.
    if (open_) list_.set_index(list_.index(), drop_down_rows());
    return true;
  }
  if (event.alt) return false;
  // Both keys just close the list. The arrows have already put their choice in the field, so
  // Escape does not take it back.
  if (open_ && (event.key == Key::Enter || event.key == Key::Escape)) {
    open_ = false;
    return true;
  }
  // Tab closes the list but is not consumed: it falls through to the last line, where the edit
  // line refuses it and false is returned.
  if (open_ && event.key == Key::Tab) open_ = false;
  // Closed, the list counts as one row, so PageUp and PageDown step a single item.
  if (const auto target = list_.index_for_key(event.key, open_ ? drop_down_rows() : 1)) {
    // In a closed box these two keys belong to the caret, not to the list.
    if (!open_ && (event.key == Key::Home || event.key == Key::End)) return edit_.key(event.key);
    choose(*target);
    return true;
  }
  return !open_ && edit_.key(event.key);
}

void ComboBox::type(uint8_t byte) {
  if (byte == 8) edit_.backspace();
  else if (byte >= 32) edit_.insert(byte);
}

void ComboBox::mouse(const MouseAt& at) {
  if (at.action == MouseAction::WheelUp || at.action == MouseAction::WheelDown) {
    if (open_) list_.scroll(at.action == MouseAction::WheelUp ? -3 : 3, drop_down_rows());
    return;
  }
  if (at.action != MouseAction::Press) return;
  if (overlay_contains(at.col, at.row)) {
    const Rect d = drop_down_area();
    // The frame's top edge is at d.top, so the first item is one row lower: with top 0, a press on
    // row 2 is item 0.
    const int line = list_.top() + at.row - d.top - 1;
    // A press on the frame chooses nothing and leaves the list open.
    if (at.row > d.top && at.row < d.top + d.height - 1 && line < list_.count()) {
      choose(static_cast<int16_t>(line));
      open_ = false;
    }
    return;
  }
  if (at.row == 0) {
    // With the list open, a press anywhere on the field closes it; otherwise only the arrow column
    // opens it and the rest places the caret.
    if (at.col == bounds().width - 1 || open_) open_ = !open_ && list_.count() > 0;
    else edit_.click_at(at.col);
  }
}

// ---- OptionButton ----

OptionButton::OptionButton(Form& form, const ControlRow& layout)
    : Control(form, layout), value_((layout.flags & kSelected) != 0) {}

void OptionButton::SetValue(bool value) {
  if (!value) {
    // Switching off is silent and can leave the form with no option selected.
    value_ = false;
    return;
  }
  // Selecting the selected option again raises no click.
  if (value_) return;
  // The group is all option buttons of the form. The others are switched off directly, without an
  // event, before this one goes on, so the click handler finds exactly one selected.
  for (const auto& other : form().controls())
    if (auto* option = dynamic_cast<OptionButton*>(other.get()); option && option != this) option->value_ = false;
  value_ = true;
  raise_click();
}

void OptionButton::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const uint8_t fore = ForeFor(*this);
  screen.fill(Rect{col, row, b.width, b.height}, ' ', fore, BackColor());
  screen.put(col, row, '(', fore, BackColor());
  screen.put(col + 1, row, value_ ? kBullet : ' ', fore, BackColor());
  screen.put(col + 2, row, ')', fore, BackColor());
  const uint8_t caption_fore = focused ? uint8_t{15} : fore;
  paint_caption(screen, col + 4, row, b.width - 4, caption_fore, BackColor(), kAccessKeyFore, false);
  if (focused) screen.add_attr(Rect{col + 4, row, b.width - 4, 1}, kAttrFocus);
}

bool OptionButton::key(const InputEvent& event) {
  if (!IsMoveKey(event)) return false;
  if (event.key == Key::Char && event.ch == ' ') {
    SetValue(true);
    return true;
  }
  const bool back = event.key == Key::Up || event.key == Key::Left;
  if (!back && event.key != Key::Down && event.key != Key::Right) return false;
  // Arrows move to the next option of the group and select it.
  std::vector<OptionButton*> group;
  // This button is taken in even when it cannot have the focus, so that the search below finds it;
  // others that cannot are passed over.
  for (const auto& c : form().controls())
    if (auto* option = dynamic_cast<OptionButton*>(c.get()); option && (option == this || option->focusable()))
      group.push_back(option);
  const auto here = std::find(group.begin(), group.end(), this) - group.begin();
  const auto n = static_cast<long>(group.size());
  // Going back adds n - 1 instead of subtracting 1, which keeps the remainder from turning
  // negative: from place 0 of 3 it gives 2.
  OptionButton* next = group[static_cast<size_t>((here + (back ? n - 1 : 1)) % n)];
  next->SetFocus();
  next->SetValue(true);
  return true;
}

void OptionButton::mouse(const MouseAt& at) {
  if (at.action == MouseAction::Release) SetValue(true);
}

void OptionButton::activate() {
  SetFocus();
  SetValue(true);
}

// ---- Buttons ----

void CommandButton::paint(Screen& screen, int col, int row, bool focused) const {
  const Rect& b = bounds();
  const Rect area{col, row, b.width, b.height};
  const uint8_t fore = ForeFor(*this);
  screen.fill(area, ' ', fore, BackColor());
  // A frame needs three rows; a lower button is drawn on one line between end marks.
  if (b.height >= 3) {
    screen.frame(area, focused ? FrameStyle::Double : FrameStyle::Single, fore, BackColor());
    paint_caption(screen, col + 1, row + b.height / 2, b.width - 2, fore, BackColor(), kAccessKeyFore, true);
  } else {
    // In code page 437, 0x10 and 0x11 are arrowheads pointing right and left, towards the caption.
    screen.put(col, row, focused ? 0x10 : '<', fore, BackColor());
    screen.put(col + b.width - 1, row, focused ? 0x11 : '>', fore, BackColor());
    paint_caption(screen, col + 1, row, b.width - 2, fore, BackColor(), kAccessKeyFore, true);
  }
  if (focused) screen.add_attr(area, kAttrFocus);
}

bool ButtonControl::key(const InputEvent& event) {
  if (!IsMoveKey(event)) return false;
  if (event.key == Key::Enter || (event.key == Key::Char && event.ch == ' ')) {
    raise_click();
    return true;
  }
  return false;
}

void ButtonControl::mouse(const MouseAt& at) {
  // The rectangle starts at 0, 0 because mouse positions are relative to the button.
  const bool inside = Rect{0, 0, bounds().width, bounds().height}.contains(at.col, at.row);
  if (at.action == MouseAction::Press) pressed_ = true;
  if (at.action == MouseAction::Release) {
    // A click needs both the press and the release on the button, so moving off before the release
    // cancels it. The flag is cleared before the event, and its handler starts with the button up.
    const bool click = pressed_ && inside;
    pressed_ = false;
    if (click) raise_click();
  }
}

void ButtonControl::activate() {
  // The focus moves first, so the click handler runs with this button already asked to take it.
  SetFocus();
  raise_click();
}

}  // namespace tk
