// What the Windows stand-in's host sees and answers: the pixels a window
// shows (painted through its device context, over its class background, with
// its visible children), popup menus answered by the host's tracker, and the
// open and save dialogs answered by its handler.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "winhost.h"
#include "winhost_ui.h"

namespace {

// Drives windows, menus and file dialogs through ordinary Windows calls and checks them from the
// host's side through the w32 functions. Windows are painted with paint(), captured as a whole
// picture and read back with pixel(). The menu and dialog tests install a callback that records
// what it was asked and replies with a local variable, which the test changes between calls; both
// take the callback out again at the end. The fixture resets windowing around each test, so the
// class "Grey" can be registered anew.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::resetWindowing();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Grey";
    // Three different channel values make the byte order visible: red 10, green 20, blue 30 must
    // show up in a picture as 30, 20, 10.
    wc.hbrBackground = CreateSolidBrush(RGB(10, 20, 30));
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }
  void TearDown() override { w32::resetWindowing(); }

  // Paints a w x h block of one colour at (x, y) of the window, from a
  // bitmap of that size in the given row order.
  static int paint(HWND window, int x, int y, int w, int h, unsigned char blue, bool topDown = true) {
    // Rows of 32-bit pixels are already aligned to four bytes, so the buffer needs no padding
    // between rows.
    std::vector<unsigned char> bits(static_cast<size_t>(w) * h * 4, 0);
    // Only the blue byte is set. The source alpha stays 0, yet the captured pixels are expected to
    // have 255, so alpha does not come from the bitmap.
    for (size_t i = 0; i < bits.size(); i += 4) bits[i] = blue;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height marks the first row in memory as the top one, a positive height as the
    // bottom one.
    info.bmiHeader.biHeight = topDown ? -h : h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(window);
    const int rows = SetDIBitsToDevice(dc, x, y, w, h, 0, 0, 0, h, bits.data(), &info, DIB_RGB_COLORS);
    // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    return rows;
  }

  static std::vector<int> pixel(const w32::WindowPicture& p, int x, int y) {
    // Rows follow each other without padding: in a picture 40 wide, pixel 5,5 starts at byte (5 *
    // 40 + 5) * 4 = 820. The point must lie inside the picture.
    const unsigned char* q = &p.bgra[(static_cast<size_t>(y) * p.width + x) * 4];
    return {q[0], q[1], q[2], q[3]};
  }
};

TEST_F(Screen, AWindowShowsWhatWasPaintedOverItsBackgroundWithItsChildren) {
  HWND top = CreateWindowExA(0, "Grey", "", WS_VISIBLE, 100, 100, 40, 30, nullptr, nullptr, nullptr, nullptr);
  // Reaches from 30,20 to 50,40 in a parent of 40 by 30, so only its upper left 10 by 10 pixels
  // can show.
  HWND child = CreateWindowExA(0, "Grey", "", WS_CHILD | WS_VISIBLE, 30, 20, 20, 20, top, nullptr, nullptr, nullptr);
  // Has no WS_VISIBLE. Painting it still succeeds, but the parent's picture must leave it out.
  HWND hidden = CreateWindowExA(0, "Grey", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  EXPECT_EQ(paint(top, 0, 0, 5, 5, 200), 5);
  EXPECT_EQ(paint(child, 0, 0, 20, 20, 99, false), 20) << "a bottom-up bitmap";
  EXPECT_EQ(paint(hidden, 0, 0, 10, 10, 55), 10);
  // Columns 38 to 42 are asked for and only 38 and 39 exist; the return value counts rows, so it
  // stays 5.
  EXPECT_EQ(paint(top, 38, 0, 5, 5, 77), 5) << "the rows copied, clipped to the window";

  const w32::WindowPicture p = w32::captureWindow(top);
  // The sizes are asserted because pixel() computes its index from them.
  ASSERT_EQ(p.width, 40);
  ASSERT_EQ(p.height, 30);
  struct Case {
    int x, y;
    std::vector<int> bgra;
  };
  const Case cases[] = {
      {0, 0, {200, 0, 0, 255}},    // painted
      {4, 4, {200, 0, 0, 255}},
      {5, 5, {30, 20, 10, 255}},   // the class background where nothing was painted
      {39, 0, {77, 0, 0, 255}},    // the part of the block inside the window
      {30, 20, {99, 0, 0, 255}},   // the child, clipped to the parent
      {39, 29, {99, 0, 0, 255}},
      {9, 9, {30, 20, 10, 255}},   // the hidden child does not show
  };
  for (const Case& c : cases) EXPECT_EQ(pixel(p, c.x, c.y), c.bgra) << c.x << "," << c.y;

  // Growing keeps what was painted; the new part shows the background.
  SetWindowPos(top, nullptr, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER);
  // The first picture was taken before the resize, so a new one is needed. Column 55 lies in the
  // strip added to the right of the old width of 40.
  const w32::WindowPicture grown = w32::captureWindow(top);
  EXPECT_EQ(pixel(grown, 0, 0), (std::vector<int>{200, 0, 0, 255}));
  EXPECT_EQ(pixel(grown, 55, 5), (std::vector<int>{30, 20, 10, 255}));

  HDC screen = GetDC(nullptr);
  // This context belongs to no window and the bitmap header is null; the call must report 0 rows
  // and not fail harder.
  EXPECT_EQ(SetDIBitsToDevice(screen, 0, 0, 1, 1, 0, 0, 0, 1, "abcd", nullptr, DIB_RGB_COLORS), 0);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_TRUE(w32::captureWindow(reinterpret_cast<HWND>(0x1)).bgra.empty());
}

TEST_F(Screen, PopupMenusAreAnsweredByTheHostsTracker) {
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 21, "Inner");
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 11, "First");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  // For a popup item the id argument carries the handle of the sub-menu.
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 12, "Greyed");

  std::vector<std::string> seen;
  UINT answer = 0;
  POINT where{};
  // Captures by reference, so assigning to answer later changes the reply without installing a new
  // tracker.
  w32::setMenuTracker([&](HMENU m, POINT at) {
    where = at;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      // Cleared for each item, so the separator, which has no text, yields an empty string.
      char text[32] = {};
      GetMenuStringA(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      // The cast to int turns the id reported for a popup item, all bits set, into -1.
      seen.push_back(std::string(text) + "/" + std::to_string(static_cast<int>(GetMenuItemID(m, i))) + "/" +
                     std::to_string(GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION)));
    }
    return answer;
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 7, 9, 0, nullptr, nullptr), 0) << "dismissed";
  EXPECT_EQ(where.x, 7);
  EXPECT_EQ(where.y, 9);
  // The last number is the item's state: 8 is checked, 2048 a separator, 16 a popup and 1 greyed.
  // "Inner" is absent because the loop walks only the top level.
  EXPECT_EQ(seen, (std::vector<std::string>{"First/11/8", "/0/2048", "More/-1/16", "Greyed/12/1"}));
  EXPECT_EQ(GetSubMenu(menu, 2), sub);

  struct Case {
    UINT answer;
    BOOL result;
  };
  // 11 is a top-level item and 21 sits in the sub-menu, so both are returned. 12 is greyed and 99
  // belongs to no item, so both turn into 0.
  for (const Case& c : {Case{11, 11}, Case{21, 21}, Case{12, 0}, Case{99, 0}}) {
    answer = c.answer;
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, nullptr, nullptr), c.result)
        << "answer " << c.answer << ": only an item that can be chosen";
  }
  w32::setMenuTracker(nullptr);
  // A valid id, so the 0 below can only come from the tracker being gone.
  answer = 11;
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0) << "no tracker: dismissed";

  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(sub)) << "the menu owned its sub-menu";
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(Screen, FileDialogsAreAnsweredByTheHostsHandler) {
  w32::FileDialogRequest asked;
  std::string answer;
  bool choose = true;
  // Copies the request for later checks and writes the reply into path; returning false plays the
  // user who cancels.
  w32::setFileDialogHandler([&](const w32::FileDialogRequest& r, std::string& path) {
    asked = r;
    path = answer;
    return choose;
  });
  char buffer[16] = "start.vlb";
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  // Pairs of label and pattern, each ended by a NUL. The NUL that closes the literal adds the
  // empty string that ends the list.
  dialog.lpstrFilter = "Banks\0*.vlb\0All\0*.*\0";
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = sizeof buffer;
  dialog.lpstrInitialDir = "C:\\Presets";
  dialog.lpstrTitle = "Select preset bank";
  dialog.lpstrDefExt = "vlb";
  dialog.Flags = OFN_FILEMUSTEXIST;

  // 14 characters and a NUL, which just fits the 16-byte buffer.
  answer = "/tmp/a.b/c.vlb";
  ASSERT_TRUE(GetOpenFileNameA(&dialog));
  EXPECT_FALSE(asked.save);
  EXPECT_EQ(asked.title, "Select preset bank");
  EXPECT_EQ(asked.initialFolder, "C:\\Presets");
  EXPECT_EQ(asked.fileName, "start.vlb");
  EXPECT_EQ(asked.defaultExtension, "vlb");
  EXPECT_EQ(asked.filter, (std::vector<std::string>{"Banks", "*.vlb", "All", "*.*"}));
  EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST));
  EXPECT_STREQ(buffer, "/tmp/a.b/c.vlb");
  // The name c.vlb begins at index 9 and its extension at 11, after the last dot; the dot in the
  // folder a.b is not taken for it.
  EXPECT_EQ(dialog.nFileOffset, 9);
  EXPECT_EQ(dialog.nFileExtension, 11);

  // A path that does not fit is refused whole; a cancel is no error.
  answer = "/a/path/longer/than/the/buffer.vlb";
  EXPECT_FALSE(GetSaveFileNameA(&dialog));
  EXPECT_TRUE(asked.save);
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // The buffer still holds the earlier answer, so no cut-off part of the long path was written.
  EXPECT_STREQ(buffer, "/tmp/a.b/c.vlb");
  choose = false;
  EXPECT_FALSE(GetOpenFileNameA(&dialog));
  // The cancel also replaces the error left by the refused path with 0.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  w32::setFileDialogHandler(nullptr);
  // The choice is set back to accept, so the refusal below is due to the absent handler alone.
  choose = true;
  EXPECT_FALSE(GetOpenFileNameA(&dialog)) << "without a handler every dialog is cancelled";
}

}  // namespace
