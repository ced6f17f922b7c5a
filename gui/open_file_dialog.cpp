#include "gui/open_file_dialog.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "gui/root.h"
#include "platform/ascii.h"
#include "platform/camera.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/timer.h"

namespace fs = std::filesystem;

namespace {

constexpr float kMaxFrameTime = 0.1f;

// The folder's path with every link resolved; "" when it is missing or no folder.
std::string RealFolder(const fs::path& path) {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error || !fs::is_directory(real, error) || error) return {};
  return real.string();
}

// Whether the resolved path is the resolved root or lies below it.
bool Inside(const std::string& real, const std::string& root) {
  if (real == root) return true;
  const std::string prefix = root.back() == '/' ? root : root + "/";
  return real.compare(0, prefix.size(), prefix) == 0;
}

// The resolved folder named relative to the resolved root that holds it: "" for the root, else ending in "/".
std::string RelativeFolder(const std::string& real, const std::string& root) {
  if (real == root) return {};
  return real.substr(root == "/" ? 1 : root.size() + 1) + "/";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool Glob(const char* name, const char* pattern) {
  // Iterative matching with one point to come back to: the last "*" and where its run ended so far.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern != '\0' && AsciiLower(*pattern) == AsciiLower(*name))) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// The frame under way as it stood when the dialog opened (the game mode's drawing: the dialog is asked for
// while the GUI takes the mouse, before the GUI is drawn), put back behind every frame of the dialog. The
// front buffer would hold the whole last frame, but many drivers cannot read it back.
class CScreenPicture {
 public:
  CScreenPicture() : width_(CCamera3D::GetScreenWidth()), height_(CCamera3D::GetScreenHeight()) {
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }

  // Clears the frame, draws the picture and leaves the GUI's 2-D state: the projection, blending, nothing
  // that a 3-D scene turned on.
  void Draw() const {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    CCamera3D::SetOrtho2D(1.0f, 1.0f);
    glLoadIdentity();
    for (GLenum cap : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                       GL_FOG, GL_ALPHA_TEST, GL_CULL_FACE})
      glDisable(cap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1, 1);
    // y grows downwards here: the picture's first row is the screen's bottom one.
    glRasterPos2f(0.25f, static_cast<float>(height_) - 0.25f);
    glDrawPixels(width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

 private:
  int width_;
  int height_;
  std::vector<unsigned char> pixels_;
};

}  // namespace

// ---- the listing ----

COpenFileBrowser::COpenFileBrowser(const std::string& root, const std::string& start, std::vector<std::string> patterns)
    : root_(NormalizeSlashes(root)), patterns_(std::move(patterns)) {
  if (root_.empty() || root_.back() != '/') root_ += '/';
  realRoot_ = RealFolder(root_);
  if (realRoot_.empty()) return;

  // The nearest folder that exists, the start itself or one above it.
  const std::string begin = NormalizeSlashes(start);
  // Letter case is resolved as for every data path.
  fs::path place = ResolvePath(!begin.empty() && begin[0] == '/' ? begin : root_ + begin);
  place = fs::path(WithoutTrailingSlashes(place.string()));
  std::string real;
  for (;;) {
    real = RealFolder(place);
    if (!real.empty() || !place.has_relative_path()) break;
    place = place.parent_path();
  }
  if (!real.empty() && Inside(real, realRoot_)) folder_ = RelativeFolder(real, realRoot_);
  List();
}

bool COpenFileBrowser::Matches(const std::string& name, const std::string& pattern) {
  return Glob(name.c_str(), pattern.c_str());
}

std::string COpenFileBrowser::PathOf(const std::string& name) const { return root_ + folder_ + name; }

bool COpenFileBrowser::Enter(const std::string& name) {
  if (realRoot_.empty()) return false;
  if (name == "..") {
    if (folder_.empty()) return false;
    const std::string inner = folder_.substr(0, folder_.size() - 1);
    const std::size_t cut = inner.rfind('/');
    folder_ = cut == std::string::npos ? std::string() : inner.substr(0, cut + 1);
    List();
    return true;
  }
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const COpenFileEntry& e) { return e.isFolder && e.name == name; });
  if (found == entries_.end()) return false;
  // The listing holds only folders that lead inside the root; a link changed since is checked again.
  const std::string real = RealFolder(fs::path(realRoot_) / folder_ / name);
  if (real.empty() || !Inside(real, realRoot_) || real == realRoot_) return false;
  folder_ = RelativeFolder(real, realRoot_);
  List();
  return true;
}

void COpenFileBrowser::List() {
  entries_.clear();
  if (!folder_.empty()) entries_.push_back(COpenFileEntry{"..", CFileTime{}, true});
  std::vector<CFileInfo> found;
  const std::string here = realRoot_ + (realRoot_ == "/" ? "" : "/") + folder_;
  if (!CFileHandler::FindFiles(found, here, "", CFileHandler::kFindNested | CFileHandler::kFindFolders)) return;
  // FindFiles lists in name order, letter case aside: each group keeps it.
  std::vector<COpenFileEntry> files;
  for (const CFileInfo& info : found) {
    if (info.name.empty() || info.name[0] == '.') continue;
    if (info.isDirectory) {
      // A folder (or a link to one) that leads outside the game's folder is not offered.
      const std::string real = RealFolder(fs::path(here) / info.name);
      if (!real.empty() && Inside(real, realRoot_) && real != realRoot_)
        entries_.push_back(COpenFileEntry{info.name, info.lastWrite, true});
      continue;
    }
    const bool wanted = patterns_.empty() || std::any_of(patterns_.begin(), patterns_.end(), [&](const std::string& p) {
                          return Matches(info.name, p);
                        });
    if (wanted) files.push_back(COpenFileEntry{info.name, info.lastWrite, false});
  }
  entries_.insert(entries_.end(), files.begin(), files.end());
}

// ---- the dialog ----

void COpenFileList::HandleMouse(const CMouse& mouse, float originX, float originY) {
  CListView::HandleMouse(mouse, originX, originY);
  if (!mouse.IsDoubleClicked(CMouse::kLeft)) return;
  const float lx = static_cast<float>(mouse.x) - originX - x;
  const float ly = static_cast<float>(mouse.y) - originY - y;
  if (IsVerticalBarShown() && lx >= VerticalBar().x) return;
  double along = scrollY + ly - (showColumnHeaders ? columnHeaderHeight : 0);
  if (along < 0) return;
  for (int row = 0; row < GetRowCount(); ++row) {
    if (along < Row(row).size) {
      selectedRow = row;
      activated = true;
      return;
    }
    along -= Row(row).size;
  }
}

COpenFileDialog::COpenFileDialog(const OpenFileRequest& request, const std::string& root)
    : CDialogWindow(request.title.c_str(), kWidth, kHeight, kDialogOk | kDialogCancel),
      browser_(root, request.initialFolder,
               request.filters.empty() ? std::vector<std::string>() : request.filters.front().second) {
  for (int i = 0; i < GetButtonCount(); ++i) {
    CDialogButton* button = GetButton(i);
    if (button->GetValue() != kDialogOk) continue;
    const float bx = button->x, by = button->y, bw = button->width, bh = button->height;
    button->SetCaption("Open");
    button->SetPosition(bx, by);
    button->SetSize(bw, bh);
    button->CenterCaption();
  }
  for (CTextLabel* label : {&folderLabel, &filterLabel}) {
    label->color = CColorRGBA{0, 0, 0, 1};
    label->size = 16;
    AddChild(label);
  }
  folderLabel.SetPosition(10, 6);
  filterLabel.SetPosition(10, 354);
  filterLabel.SetText(request.filters.empty() ? "All Files" : request.filters.front().first.c_str());
  Refill();
  // The client goes below the title bar now, not at the first update: the first frame is drawn before it.
  UpdateScrollBars();
}

COpenFileDialog::~COpenFileDialog() {
  RemoveChild(list_.get());
  RemoveChild(&folderLabel);
  RemoveChild(&filterLabel);
}

void COpenFileDialog::Refill() {
  if (list_) RemoveChild(list_.get());
  list_ = std::make_unique<COpenFileList>();
  COpenFileList& list = *list_;
  list.SetPosition(10, 28);
  list.SetSize(kWidth - 24, 314);
  list.showColumnHeaders = true;
  list.columnHeaderHeight = kRowHeight;
  list.showRowHeaders = false;
  list.stretchLastColumn = true;
  list.selectRows = true;
  list.AddColumn("Name", 0, 330);
  list.AddColumn("Date", 1, 120);
  const std::vector<COpenFileEntry>& entries = browser_.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const COpenFileEntry& e = entries[i];
    const int row = static_cast<int>(i);
    list.AddRow(std::to_string(row), row, kRowHeight);
    // A name with bytes the font cannot draw would show blanks in their place and look like another; the
    // row's tag leads to the entry itself.
    const std::string shown = ReadableName(e.name);
    list.SetCell(0, static_cast<unsigned>(row), e.isFolder && e.name != ".." ? shown + "/" : shown);
    list.SetCell(1, static_cast<unsigned>(row), e.name != ".." ? ShortDate(e.lastWrite) : std::string());
  }
  AddChild(&list);

  // The folder shown from its end when it is longer than the line.
  std::string shown =
      "Look in: " + (browser_.Folder().empty() ? std::string("the game's folder") : ReadableName(browser_.Folder()));
  const std::size_t fits = static_cast<std::size_t>((kWidth - 24) / 9);
  if (shown.size() > fits) shown = "Look in: ..." + shown.substr(shown.size() - (fits - 12));
  folderLabel.SetText(shown.c_str());
}

void COpenFileDialog::MoveSelection(int rows) {
  COpenFileList& list = *list_;
  const int count = list.GetRowCount();
  if (count == 0) return;
  int row = list.selectedRow;
  if (row < 0)
    row = rows > 0 ? 0 : count - 1;
  else
    row = std::clamp(row + rows, 0, count - 1);
  list.selectedRow = row;
  KeepSelectionInView();
}

void COpenFileDialog::KeepSelectionInView() {
  COpenFileList& list = *list_;
  if (list.selectedRow < 0 || !list.IsVerticalBarShown()) return;
  double top = 0;
  for (int r = 0; r < list.selectedRow; ++r) top += list.Row(r).size;
  const double bottom = top + list.Row(list.selectedRow).size;
  const double view = list.height - (list.showColumnHeaders ? list.columnHeaderHeight : 0) -
                      (list.IsHorizontalBarShown() ? CListView::kBarThickness : 0);
  if (top < list.scrollY) list.scrollY = top;
  if (bottom > list.scrollY + view) list.scrollY = bottom - view;
  list.scrollY = std::clamp(list.scrollY, 0.0, std::max(0.0, list.VerticalBar().maximum));
}

void COpenFileDialog::OpenSelected() {
  result = 0;
  const COpenFileList& list = *list_;
  if (list.selectedRow < 0 || list.selectedRow >= list.GetRowCount()) return;
  const int index = list.Row(list.selectedRow).tag;
  const std::vector<COpenFileEntry>& entries = browser_.Entries();
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  const COpenFileEntry entry = entries[static_cast<std::size_t>(index)];
  if (!entry.isFolder) {
    chosen_ = browser_.PathOf(entry.name);
    result = kDialogOk;
    return;
  }
  const std::string left = browser_.Folder();
  if (!browser_.Enter(entry.name)) return;
  Refill();
  // Coming up, the folder just left is the selected row, so the keys go on from where they were.
  if (entry.name != "..") return;
  const std::string name = left.substr(browser_.Folder().size(), left.size() - browser_.Folder().size() - 1);
  const std::vector<COpenFileEntry>& listed = browser_.Entries();
  for (int r = 0; r < list_->GetRowCount(); ++r) {
    const int at = list_->Row(r).tag;
    if (at >= 0 && static_cast<std::size_t>(at) < listed.size() && listed[static_cast<std::size_t>(at)].isFolder &&
        listed[static_cast<std::size_t>(at)].name == name)
      list_->selectedRow = r;
  }
  KeepSelectionInView();
}

void COpenFileDialog::Update(float dt) {
  CDialogWindow::Update(dt);
  if (result == kDialogCancel) return;
  if (Keyboard().IsPressed(KEY_UP)) MoveSelection(-1);
  if (Keyboard().IsPressed(KEY_DOWN)) MoveSelection(1);
  // Open, Enter and a double click all open the selected row.
  const bool open = list_->activated || (result == kDialogOk && chosen_.empty());
  list_->activated = false;
  if (open) OpenSelected();
}

// ---- the modal run ----

std::string RunOpenFileDialog(const OpenFileRequest& request, const std::string& root, CModalHost& host) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();

  const CScreenPicture picture;
  CGuiContainer layer;
  layer.SetSize(static_cast<float>(CCamera3D::GetScreenWidth()), static_cast<float>(CCamera3D::GetScreenHeight()));
  COpenFileDialog dialog(request, root);
  dialog.SetPosition(std::max(0.0f, (layer.width - dialog.width) / 2), std::max(0.0f, (layer.height - dialog.height) / 2));
  layer.AddChild(&dialog);

  // The click or key that asked for the dialog is spent: the dialog's first frame must not take it again.
  Mouse().RollOver(0);
  std::memcpy(Keyboard().last, Keyboard().now, sizeof Keyboard().now);

  const CHiResTimer clock;
  double last = clock.GetMilliseconds();
  while (dialog.result == 0) {
    if (!host.TakeInput()) {
      dialog.result = kDialogCancel;
      break;
    }
    const double now = clock.GetMilliseconds();
    const float dt = std::clamp(static_cast<float>((now - last) / 1000.0), 0.0f, kMaxFrameTime);
    last = now;
    picture.Draw();
    layer.DispatchMouse(Mouse(), 0, 0);
    // The game's GUI stands still behind the dialog: drawn, but given no mouse and no update.
    GuiRoot().Draw();
    layer.Draw();
    layer.Update(dt);
    host.ShowFrame(dt);
  }
  picture.Draw();
  layer.RemoveChild(&dialog);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  return dialog.result == kDialogOk ? dialog.Chosen() : std::string();
}
