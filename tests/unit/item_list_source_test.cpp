// SPDX-License-Identifier: MIT
// A list showing the lines of a source the program keeps: nothing is asked
// of the source until a line is looked at, the list reads as if the lines had
// been added one by one, and adding or removing a line afterwards leaves the
// same lines as it would have then.
#include "toolkit/controls/item_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/runtime_error.h"

namespace {

// Lines "name 0", "name 1", ...; counts the lines asked for.
class CountingSource final : public tk::LineSource {
 public:
  CountingSource(size_t count, std::string name) {
    for (size_t i = 0; i < count; ++i) lines_.push_back(name + " " + std::to_string(i));
  }
  size_t size() const override { return lines_.size(); }
  std::string_view line(size_t position) const override {
    ++asked;
    return lines_[position];
  }
  mutable int asked = 0;

 private:
  std::vector<std::string> lines_;
};

std::vector<std::string> LinesOf(const tk::ItemList& list) {
  std::vector<std::string> lines;
  for (int16_t i = 0; i < list.count(); ++i) lines.emplace_back(list.at(i));
  return lines;
}

std::string ErrorOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const tk::RuntimeError& e) {
    return e.what();
  }
  return "";
}

TEST(ItemListSource, ReadsAsTheAddedLinesAndAsksOnlyForThoseLookedAt) {
  const CountingSource source(30000, "Al");
  tk::ItemList list;
  list.add("old");
  list.set_index(0, 10);
  list.show_source(source);
  EXPECT_EQ(source.asked, 0);
  EXPECT_EQ(list.count(), 30000);
  EXPECT_EQ(list.index(), -1);
  EXPECT_EQ(list.top(), 0);
  EXPECT_EQ(list.at(29999), "Al 29999");
  EXPECT_EQ(list.items()[5], "Al 5");
  EXPECT_EQ(source.asked, 2);
  EXPECT_EQ(ErrorOf([&] { list.at(30000); }), "Invalid property array index");
  EXPECT_EQ(ErrorOf([&] { list.at(-1); }), "Invalid property array index");
  EXPECT_EQ(list.index_for_key(tk::Key::End, 10), 29999);
  const auto found = list.find("al 2999", 0);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, 2999);
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(list.find("Al", 0).has_value());
}

TEST(ItemListSource, AddingOrRemovingTakesTheSourcesLinesFirst) {
  const CountingSource source(3, "Bo");
  tk::ItemList added;
  added.show_source(source);
  added.add("Cy");
  EXPECT_EQ(LinesOf(added), (std::vector<std::string>{"Bo 0", "Bo 1", "Bo 2", "Cy"}));

  tk::ItemList removed;
  removed.show_source(source);
  removed.set_index(2, 10);
  removed.remove(1);
  EXPECT_EQ(LinesOf(removed), (std::vector<std::string>{"Bo 0", "Bo 2"}));
  EXPECT_EQ(removed.index(), 1);
  const int asked = source.asked;
  EXPECT_EQ(removed.at(1), "Bo 2");
  EXPECT_EQ(source.asked, asked);  // the list holds its own lines now
  EXPECT_EQ(ErrorOf([&] { removed.remove(2); }), "Invalid property array index");
}

TEST(ItemListSource, ASourceLongerThanAListMayBeIsRefusedAndChangesNothing) {
  const CountingSource too_long(static_cast<size_t>(tk::ItemList::kMaxItems) + 1, "Dee");
  const CountingSource longest(static_cast<size_t>(tk::ItemList::kMaxItems), "Ed");
  tk::ItemList list;
  list.add("kept");
  list.set_index(0, 10);
  EXPECT_EQ(ErrorOf([&] { list.show_source(too_long); }), "Out of memory");
  EXPECT_EQ(LinesOf(list), std::vector<std::string>{"kept"});
  EXPECT_EQ(list.index(), 0);
  list.show_source(longest);
  EXPECT_EQ(list.count(), tk::ItemList::kMaxItems);
  EXPECT_EQ(ErrorOf([&] { list.add("one more"); }), "Out of memory");
  EXPECT_EQ(list.count(), tk::ItemList::kMaxItems);
}

}  // namespace
