// The pick-list menu: a framed grid of item texts with a highlight bar, scrolled by whole
// rows, and the frame it is drawn in.
#include <algorithm>

#include "console/box_chars.h"
#include "console/keys.h"
#include "console/kit.h"
#include "platform/pc_display.h"

namespace console {
namespace {

PickState pick;

// Grid state of one PickList call.
class Menu {
 public:
  Menu(int x, int y, int rows, int cols, int width, int count)
      : x_(x), y_(y), rows_(rows), cols_(cols), width_(width), count_(count) {}

  void Start() {
    SetChoice(std::clamp<int>(Choice(), 1, count_));
    int page = rows_ * cols_;
    pageStart_ = page * (Choice() / page) + 1;
    if (Choice() < pageStart_) pageStart_ -= page;
    DrawPage();
  }

  void ShowBar(std::uint8_t attr) const {
    int offset = Choice() - pageStart_;
    PutSpaced(Choice(), offset % cols_, y_ + 1 + offset / cols_, attr);
  }

  void Left() {
    if (Choice() <= 1) return;
    SetChoice(Choice() - 1);
    if (Choice() < pageStart_) {
      pageStart_ -= cols_;
      ScrollInterior(false);
      for (int j = 0; j < cols_; ++j) PutSpaced(pageStart_ + j, j, y_ + 1, MenuAttr());
    }
  }

  void Right() {
    if (Choice() >= count_) return;
    SetChoice(Choice() + 1);
    if (Choice() > PageEnd()) {
      pageStart_ += cols_;
      ScrollInterior(true);
      for (int j = 0; j < cols_ && Choice() + j <= count_; ++j) {
        PutSpaced(Choice() + j, j, y_ + rows_, MenuAttr());
      }
    }
  }

  void Up() {
    if (Choice() - cols_ < 1) return;
    SetChoice(Choice() - cols_);
    if (Choice() < pageStart_) {
      pageStart_ -= cols_;
      ScrollInterior(false);
      for (int j = 0; j < cols_; ++j) PutPlain(pageStart_ + j, j, y_ + 1);
    }
  }

  void Down() {
    int start = Choice();
    SetChoice(std::min(start + cols_, count_));
    if (Choice() > PageEnd()) {
      pageStart_ += cols_;
      ScrollInterior(true);
      int first = pageStart_ + (rows_ - 1) * cols_;
      for (int j = 0; j < cols_ && first + j <= count_; ++j) PutPlain(first + j, j, y_ + rows_);
    } else if (Choice() == count_ && RowOf(start) == RowOf(count_)) {
      SetChoice(start);  // nothing straight below on the last row
    }
  }

  void Home() {
    if (Choice() <= 1) return;
    SetChoice(1);
    if (pageStart_ != 1) {
      pageStart_ = 1;
      Redraw();
    }
  }

  void End() {
    if (Choice() >= count_) return;
    SetChoice(count_);
    int target = FirstOfRow(count_) - (rows_ - 1) * cols_;
    if (rows_ * cols_ >= count_ || pageStart_ == target) return;
    pageStart_ = target;
    Redraw();
  }

  void PgDn() {
    if (std::min(Choice() + cols_, count_) > PageEnd()) {
      for (int r = 0; r < rows_ - 1; ++r) Down();
      return;
    }
    Down();
    while (Choice() + cols_ <= PageEnd() && Choice() + cols_ <= count_) Down();
  }

  // The item whose grid cell (the bar's place) holds the screen cell, or 0.
  int ItemAt(int column, int row) const {
    if (row < y_ + 1 || row > y_ + rows_ || column < x_ + 1) return 0;
    const int j = (column - (x_ + 1)) / (width_ + 2);
    if (j >= cols_) return 0;
    const int k = pageStart_ + (row - (y_ + 1)) * cols_ + j;
    return k <= count_ ? k : 0;
  }

  // A click on an item of the page: the bar goes there.
  static void MoveTo(int k) { SetChoice(k); }

  void PgUp() {
    if (Choice() - cols_ < 1) return;
    if (Choice() - cols_ < pageStart_) {
      for (int r = 0; r < rows_ - 1; ++r) Up();
      return;
    }
    while (Choice() - cols_ >= pageStart_) Up();
  }

 private:
  static int Choice() { return pick.PickChoice; }
  static void SetChoice(int k) { pick.PickChoice = static_cast<std::int16_t>(k); }

  int PageEnd() const { return pageStart_ + rows_ * cols_ - 1; }
  int RowOf(int k) const { return (k - 1) / cols_; }
  int FirstOfRow(int k) const { return k - (k - 1) % cols_; }
  int CellColumn(int j) const { return x_ + 2 + j * (width_ + 2); }
  int BoxWidth() const { return (width_ + 2) * cols_ + 2; }

  std::string_view Cut(int k) const {
    return pick.PickItems[k].View().substr(0, static_cast<std::size_t>(width_));
  }

  void PutPlain(int k, int j, int row) const { PutText(CellColumn(j), row, MenuAttr(), Cut(k)); }

  // The bar's form: a space, the cut text and a space, from the column before the text.
  void PutSpaced(int k, int j, int row, std::uint8_t attr) const {
    common::ShortString<255> cell = " ";
    cell.Append(Cut(k)).Append(" ");
    PutText(CellColumn(j) - 1, row, attr, cell);
  }

  void ScrollInterior(bool up) const {
    platform::ScrollBox(y_ + 1, x_ + 1, y_ + rows_, x_ + BoxWidth() - 2, 1, MenuAttr(), up);
  }

  void DrawPage() const {
    for (int i = 0; i < rows_; ++i) {
      for (int j = 0; j < cols_; ++j) {
        int k = pageStart_ + i * cols_ + j;
        if (k > count_) return;
        PutPlain(k, j, y_ + 1 + i);
      }
    }
  }

  void Redraw() const {
    platform::ScrollBox(y_ + 1, x_ + 1, y_ + rows_, x_ + BoxWidth() - 2, 0, MenuAttr(), true);
    DrawPage();
  }

  int x_, y_, rows_, cols_, width_, count_;
  int pageStart_ = 1;  // item in the first grid cell: 1 plus a multiple of cols
};

}  // namespace

PickState& Pick() {
  return pick;
}

std::uint8_t MenuAttr() {
  return Kit().MonoDisplay ? 0x0A : 0x1A;
}
std::uint8_t HighlightAttr() {
  return Kit().MonoDisplay ? 0x70 : 0x71;
}

void DrawFrame(int x, int y, int w, int h, std::string_view footer) {
  int right = x + w - 1;
  int bottom = y + h - 1;
  platform::ScrollBox(y, x, bottom, right, 0, Kit().MonoDisplay ? 0x00 : MenuAttr(), true);
  common::ShortString<255> edge;
  for (int i = 0; i < w - 2 && edge.size() < edge.kCapacity; ++i)
    edge.Append(box::Text(box::DoubleHorizontal));
  PutText(x, y, FrameAttr, box::Text(box::MixedTopLeft));
  PutText(x + 1, y, FrameAttr, edge);
  PutText(right, y, FrameAttr, box::Text(box::MixedTopRight));
  for (int row = y + 1; row <= bottom - 1; ++row) {
    PutText(x, row, FrameAttr, box::Text(box::SingleVertical));
    PutText(right, row, FrameAttr, box::Text(box::SingleVertical));
  }
  PutText(x, bottom, FrameAttr, box::Text(box::MixedBottomLeft));
  PutText(x + 1, bottom, FrameAttr, edge);
  PutText(right, bottom, FrameAttr, box::Text(box::MixedBottomRight));
  if (!footer.empty()) {
    // Never left of the frame: on a box barely wider than the footer the centring
    // formula would start it one column before the box.
    int start = std::max(x, x - 1 + (w - static_cast<int>(footer.size())) / 2);
    PutText(start, bottom, HighlightAttr(), footer);
  }
}

void PickList(int x, int y, int rows, int cols, int width, common::ShortString<80>& result,
              std::string_view title1, std::string_view title2, std::string_view title3,
              int helpPage) {
  const common::ShortString<80> t1 = title1, t2 = title2, t3 = title3;
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  width = std::max(width, 0);
  HideCursor();
  // The cursor comes back on every way out, a key wait that ends without a key included.
  struct CursorBack {
    ~CursorBack() { RestoreCursor(); }
  } cursorBack;

  DrawFrame(x, y, (width + 2) * cols + 2, rows + 2, PickFooter);
  int titleX = 2;
  PutText(titleX, y - 1, MenuAttr(), t1);
  titleX += static_cast<int>(t1.size());
  PutText(titleX, y - 1, TitleHighlightAttr, t2);
  titleX += static_cast<int>(t2.size());
  PutText(titleX, y - 1, MenuAttr(), t3);

  // More items than the table holds are never shown.
  int count = std::min<int>(pick.PickCount, static_cast<int>(pick.PickItems.size()));
  if (count <= 0) {
    result.Clear();
    return;
  }

  Menu menu(x, y, rows, cols, width, count);
  menu.Start();
  for (;;) {
    menu.ShowBar(HighlightAttr());
    // A menu key, or a click on an item off the bar (target).
    std::uint16_t key = 0;
    int target = 0;
    while (key == 0 && target == 0) {
      const Input in = WaitInput();
      if (!in.IsMouse) {
        if (IsMenuKey(in.Key)) key = in.Key;
        continue;
      }
      switch (in.Mouse.Kind) {
        case platform::MouseKind::WheelUp:
          key = keys::Up;
          break;
        case platform::MouseKind::WheelDown:
          key = keys::Down;
          break;
        case platform::MouseKind::Click: {
          // On the bar's item it chooses, as Enter; on another item the bar moves there;
          // on a key label of the footer it is that key.
          const int k = menu.ItemAt(in.Mouse.Column, in.Mouse.Row);
          if (k == pick.PickChoice) {
            key = keys::Enter;
          } else if (k != 0) {
            target = k;
          } else if (IsMenuKey(FooterKey(in.Mouse))) {
            key = FooterKey(in.Mouse);
          }
          break;
        }
      }
    }
    if (key != keys::Enter) menu.ShowBar(MenuAttr());
    result.Clear();
    if (target != 0) menu.MoveTo(target);
    switch (key) {
      case keys::Enter:
        result = pick.PickItems[pick.PickChoice].View();
        break;
      case keys::Left:
        menu.Left();
        break;
      case keys::Right:
        menu.Right();
        break;
      case keys::Up:
        menu.Up();
        break;
      case keys::Down:
        menu.Down();
        break;
      case keys::Home:
        menu.Home();
        break;
      case keys::End:
        menu.End();
        break;
      case keys::PgUp:
        menu.PgUp();
        break;
      case keys::PgDn:
        menu.PgDn();
        break;
      case keys::F10:
        pick.Aborted = true;
        break;
      case keys::F1:
        ShowHelp(helpPage);
        break;
    }
    if (key == keys::Enter || pick.Aborted) break;
  }
}

}  // namespace console
