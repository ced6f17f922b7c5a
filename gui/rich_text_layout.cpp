// Turning the markup into lines of styled runs, wrapped at the window's width.
#include <cmath>
#include <cstdlib>

#include "gui/rich_text.h"
#include "platform/ascii.h"

namespace {

constexpr float kMinSize = 0.1f;
constexpr float kMaxSize = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsBreak(char c) { return c == ' ' || c == '-' || c == '\r' || c == '\t'; }

float ClampSize(double v) {
  // Written as a negated test so that a NaN also ends at the minimum. Text that is no number reads
  // as 0 and becomes 0.1 too.
  if (!(v >= kMinSize)) return kMinSize;
  if (v > kMaxSize) return kMaxSize;
  return static_cast<float>(v);
}

// The tag's text with blanks dropped and letters lowered.
std::string Normalised(const std::string& raw) {
  // For example, "Color = Red" becomes "color=red", the form that ApplyTag compares.
  std::string out;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    out += AsciiLower(c);
  }
  return out;
}

// Characters of a run's text as a width.
float Measure(const CRichTextRun& run) { return static_cast<float>(run.text.size()) * run.charWidth; }

}  // namespace

float CRichText::AvailableWidth() const { return GetClientWidth() - (bordered ? 2 : 0) - 2 * margin; }

void CRichText::OpenRun(CRichTextLine& line) const {
  CRichTextRun run;
  run.colour = colour_;
  run.style = style_;
  run.charWidth = baseCharWidth * size_;
  run.charHeight = baseCharHeight * size_;
  line.runs.push_back(std::move(run));
}

// Changes only the style in force, never a run; Layout copies the style to the open run
// afterwards. Whenever the answer is NotATag the style is untouched, so the caller can show the
// bracket as text.
CRichText::TagResult CRichText::ApplyTag(const std::string& tag) {
  auto toggle = [&](int bit, bool on) {
    if (((style_ & bit) != 0) == on) return TagResult::NotATag;
    style_ = on ? style_ | bit : style_ & ~bit;
    return TagResult::Changed;
  };
  if (tag.empty()) return TagResult::NotATag;
  if (tag[0] == '/') {
    const std::string name = tag.substr(1);
    if (name == "b") return toggle(CRichTextRun::kBold, false);
    if (name == "s") return toggle(CRichTextRun::kShadow, false);
    if (name == "size") {
      size_ = 1;
      return TagResult::Changed;
    }
    if (name == "color") {
      colour_ = defaultColour;
      return TagResult::Changed;
    }
    return TagResult::NotATag;
  }
  const std::size_t eq = tag.find('=');
  if (eq == std::string::npos) {
    if (tag == "b") return toggle(CRichTextRun::kBold, true);
    if (tag == "s") return toggle(CRichTextRun::kShadow, true);
    if (tag == "br") return TagResult::LineBreak;
    return TagResult::NotATag;
  }
  const std::string name = tag.substr(0, eq), value = tag.substr(eq + 1);
  if (name == "size") {
    size_ = ClampSize(std::strtod(value.c_str(), nullptr));
    return TagResult::Changed;
  }
  if (name == "color") {
    colour_ = ParseColor(value);
    return TagResult::Changed;
  }
  return TagResult::NotATag;
}

// Throughout the loop the last run of the last line is the open one, which takes the text; lineX
// is the width of the closed runs before it and y the top of the current line. Every line but the
// last has its height set when it is left.
void CRichText::Layout() {
  colour_ = defaultColour;
  style_ = 0;
  size_ = 1;
  available_ = AvailableWidth();
  float lineX = 0, y = margin;
  lines_.clear();
  const std::size_t n = markup.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = markup[i];
    if (lines_.empty()) lines_.emplace_back();
    if (lines_.back().runs.empty()) OpenRun(lines_.back());
    if (c == '\\') {
      // A backslash that ends the markup is dropped.
      if (++i >= n) break;
      const char next = markup[i];
      if (next == 'n' || next == 'N')
        NewLine(lineX, y);
      else
        lines_.back().runs.back().text += next;
      continue;
    }
    if (c == '<') {
      const std::size_t close = markup.find('>', i + 1);
      // Without a closing bracket the whole rest of the markup is tried as the tag; if it is one,
      // the loop ends there.
      const std::size_t end = close == std::string::npos ? n : close;
      const TagResult result = ApplyTag(Normalised(markup.substr(i + 1, end - i - 1)));
      if (result == TagResult::NotATag) {
        lines_.back().runs.back().text += '<';
        continue;
      }
      i = end;
      if (result == TagResult::LineBreak) {
        NewLine(lineX, y);
      } else {
        // The text so far is closed in its old style before the new one is set. If the open run is
        // still empty, FinishRun hands back that same run, so "<b><s>x" makes one run and not
        // three.
        CRichTextRun& open = FinishRun(lineX, y);
        open.colour = colour_;
        open.style = style_;
        open.charWidth = baseCharWidth * size_;
        open.charHeight = baseCharHeight * size_;
      }
      continue;
    }
    if (c == '\n') {
      NewLine(lineX, y);
      continue;
    }
    CRichTextLine& line = lines_.back();
    CRichTextRun& run = line.runs.back();
    // Drops blanks only while the line's sole run is empty; after a style change on the same line
    // they are kept.
    if (IsBlank(c) && run.text.empty() && line.runs.size() == 1) continue;
    run.text += c;
    run.width = Measure(run);
    // Checked after each ordinary character, so a run is wrapped as soon as it passes the edge.
    // With 180 pixels and characters 10 wide, the 19th triggers it.
    if (lineX + run.width > available_) FinishRun(lineX, y);
  }
  if (!lines_.empty() && !lines_.back().runs.empty()) {
    FinishRun(lineX, y);
    CRichTextLine& last = lines_.back();
    // The closing call leaves an empty open run at the end, which must not stay in the result; a
    // line that held nothing else goes with it.
    last.runs.pop_back();
    if (last.runs.empty()) {
      lines_.pop_back();
    } else {
      last.UpdateHeight(baseCharHeight);
      y += last.height;
    }
  }
  contentWidth = -1;
  contentHeight = y + margin;
  const float visible = VisibleHeight();
  if (scrollY + visible > contentHeight) {
    scrollY = contentHeight - visible;
    if (scrollY < 0) scrollY = 0;
  }
}

// Wraps at most once per call, and searches only the open run for a break. The reference returned
// points into the last line's runs, so it must not be used after another run is added.
CRichTextRun& CRichText::FinishRun(float& lineX, float& y) {
  CRichTextLine* line = &lines_.back();
  CRichTextRun& run = line->runs.back();
  if (run.text.empty()) return run;
  run.width = Measure(run);
  lineX += run.width;
  if (lineX > available_) {
    const std::size_t length = run.text.size();
    // The characters that do not fit, rounded up; with no usable character width none fit.
    const double over = std::ceil((lineX - available_) / run.charWidth);
    const std::size_t h = over >= 0 && over < static_cast<double>(length) ? static_cast<std::size_t>(over) : length;
    // Example: "aaaa bbbb", 10 pixels per character, 80 available. The width is 90, so h is 1 and
    // the search starts at k = 8 and stops at k = 5, just after the space. "aaaa" stays, its
    // trailing space removed, and "bbbb" moves down with lineX 40. A hyphen would stay on the
    // upper line.
    std::size_t k = length - h;  // one past the first index searched
    while (k > 0 && !IsBreak(run.text[k - 1])) --k;
    CRichTextRun moved = run;
    if (k > 0) {
      moved.text = run.text.substr(k);
      const std::size_t lead = moved.text.find_first_not_of(' ');
      moved.text.erase(0, lead == std::string::npos ? moved.text.size() : lead);
      run.text.resize(k);
      while (run.text.size() > 1 && run.text.back() == ' ') run.text.pop_back();
      run.width = Measure(run);
    } else {
      // With no break found the run moves down whole, while runs closed earlier stay. A line left
      // without runs gets the fallback height.
      line->runs.pop_back();
    }
    moved.width = Measure(moved);
    line->UpdateHeight(baseCharHeight);
    lineX = moved.width;
    y += line->height + lineSpacing;
    lines_.emplace_back();
    lines_.back().runs.push_back(std::move(moved));
    // Adding a line may relocate the others, so the pointer has to be taken again.
    line = &lines_.back();
  }
  CRichTextRun open = line->runs.back();
  open.text.clear();
  open.width = 0;
  line->runs.push_back(std::move(open));
  return line->runs.back();
}

// Needs a line with an open run, which Layout provides. After FinishRun the last run is empty, so
// a single run means that the line has no text yet and is kept for what follows. Otherwise the
// empty run moves to the new line and carries the style along.
void CRichText::NewLine(float& lineX, float& y) {
  FinishRun(lineX, y);
  CRichTextLine& line = lines_.back();
  if (line.runs.size() <= 1) return;
  CRichTextRun open = std::move(line.runs.back());
  line.runs.pop_back();
  line.UpdateHeight(baseCharHeight);
  lineX = 0;
  y += line.height + lineSpacing;
  lines_.emplace_back();
  lines_.back().runs.push_back(std::move(open));
}
