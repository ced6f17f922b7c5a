#include "jas/call_site.h"

#include "platform/readable_text.h"

constinit thread_local const CJasCallSite* g_jasInnermostCallSite = nullptr;

namespace {

bool Named(const CJasCallSite& site) {
  return site.who != nullptr && site.who->name != nullptr && !site.who->name->empty();
}

CJasTextPlace PlaceOf(const CJasCallSite& site) { return site.who != nullptr ? site.who->place : CJasTextPlace{}; }

// The call of the site, as a line of its file.
std::size_t CallLine(const CJasCallSite& site) { return JasShowPlace(site.text, site.at, PlaceOf(site)).line; }

// What the run of `site` is called: its own name, else after the call of a named run that started it.
std::string RunName(const CJasCallSite& site) {
  if (Named(site)) return *site.who->name;
  for (const CJasCallSite* outer = site.outer; outer != nullptr; outer = outer->outer) {
    if (outer->at == CJasCallSite::kNoCall) return {};
    if (Named(*outer)) return *outer->who->name + ", in the text run at line " + std::to_string(CallLine(*outer));
  }
  return {};
}

// The message on one line: its line breaks and tabs, with the blanks around them, as one blank.
std::string OneLine(const std::string& message) {
  std::string line;
  bool blank = false;
  for (char c : message) {
    if (c == '\n' || c == '\t' || c == '\r') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      blank = true;
      continue;
    }
    if (blank && c == ' ') continue;
    if (blank && !line.empty()) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

}  // namespace

std::string JasCallPlaceName() {
  const CJasCallSite* site = g_jasInnermostCallSite;
  if (site == nullptr || site->at == CJasCallSite::kNoCall) return {};
  const std::string name = RunName(*site);
  if (name.empty()) return {};
  return name + ", line " + std::to_string(CallLine(*site));
}

std::string JasCallPlaceLine(const std::string& message, std::string_view subject) {
  const CJasCallSite* site = g_jasInnermostCallSite;
  if (site == nullptr || site->at == CJasCallSite::kNoCall) return {};
  const std::string name = RunName(*site);
  if (name.empty()) return {};
  const CJasShownPlace at = JasShowPlace(site->text, site->at, PlaceOf(*site));
  std::string line = ReadableText(name) + ": " + ReadableText(OneLine(message));
  if (!subject.empty()) line += " (" + ReadableText(subject) + ")";
  return line + " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " + at.shown;
}

bool JasCallToldInRun(const std::string& line) {
  const CJasCallSite* site = g_jasInnermostCallSite;
  if (site == nullptr) return false;
  while (site->outer != nullptr) site = site->outer;
  return !site->told.insert(line).second;
}
