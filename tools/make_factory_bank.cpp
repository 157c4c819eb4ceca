// Build-time generator: turns the readable settings of the factory bank
// (tools/factory_bank.txt) into the bank file "Factory Bank.vlb".
//
//   make_factory_bank SETTINGS OUTPUT
//
// The settings are plain values: parameters by enumeration name in their own
// units or by menu item, LFO shapes by kind or as steps, program names. They
// are converted through the effect's own parameter table into the programs of
// a real effect object, and the bank is its own chunk writer's output, so the
// file holds exactly what the effect writes and loads. The bank is then read
// back into a second effect and every program compared with the settings; a
// program that would not come back as written fails the build.
//
// The effect is made in a scratch home folder of its own (VIBROLUNE_HOME), so
// that no stored settings or bank of the machine's user reach the output.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dsp/LFOShape.h"
#include "effect/ParameterTable.h"
#include "effect/Plug.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterNames.h"

namespace {

struct BankError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- The settings file --------------------------------------------------

struct Setting {
  int line = 0;
  std::string key;
  std::string value;
};

struct ProgramSpec {
  int line = 0;
  int number = 0;
  std::string name;
  std::vector<Setting> settings;
};

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The text before a "#" that stands outside double quotes.
std::string withoutComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

std::string where(const std::string& file, int line) {
  return file + ":" + std::to_string(line) + ": ";
}

// Whole-text decimal number; nothing when the text is not one. Read in the
// "C" locale's form (a point, never a comma) whatever the process locale.
std::optional<double> numberIn(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0.0;
  if (!(in >> value)) return std::nullopt;
  in >> std::ws;
  if (!in.eof() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Lines:  program N "Name"   opens program N (0..63);
//         KEY = VALUE        one setting of the open program;
//         # ...              a comment, also after a line's text.
std::vector<ProgramSpec> readSettings(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw BankError("cannot read " + path + ": " + std::strerror(errno));
  std::vector<ProgramSpec> programs;
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    const std::string text = trimmed(withoutComment(raw));
    if (text.empty()) continue;
    if (text.rfind("program ", 0) == 0) {
      const size_t open = text.find('"');
      const size_t close = text.rfind('"');
      if (open == std::string::npos || close == open)
        throw BankError(where(path, line) + "a program line is: program N \"Name\"");
      const std::optional<double> number = numberIn(trimmed(text.substr(8, open - 8)));
      if (!number || *number != std::floor(*number) || *number < 0 || *number >= kNumPrograms)
        throw BankError(where(path, line) + "the program number must be a whole number 0.." +
                        std::to_string(kNumPrograms - 1));
      if (!trimmed(text.substr(close + 1)).empty())
        throw BankError(where(path, line) + "unexpected text after the program name");
      ProgramSpec program;
      program.line = line;
      program.number = static_cast<int>(*number);
      program.name = text.substr(open + 1, close - open - 1);
      programs.push_back(program);
      continue;
    }
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
      throw BankError(where(path, line) + "expected KEY = VALUE or a program line");
    if (programs.empty())
      throw BankError(where(path, line) + "a setting before the first program line");
    programs.back().settings.push_back(
        Setting{line, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))});
  }
  return programs;
}

// --- What the values mean -------------------------------------------------

// The menu items of the selector and switch parameters, in value order (the
// first engine's names; the second engine's "_b" twins share them).
const std::map<std::string, std::vector<std::string>>& menuItems() {
  static const std::vector<std::string> offOn = {"Off", "On"};
  static const std::map<std::string, std::vector<std::string>> items = {
      {"kBypass", offOn},
      {"kMode",
       {"Sync Fwd New", "Sync Rev New", "Sync Fwd Old", "Sync Rev Old", "Async Fwd", "Async Rev",
        "Async Fwd Geo", "Async Rev Geo", "SemiSynch Fwd", "SemiSynch Rev"}},
      {"kDelayMode", {"Bit", "Crunchy", "Modern"}},
      {"kFiltType",
       {"12dB LPF", "24dB LPF", "48dB LPF", "12dB HPF", "24dB HPF", "48dB HPF", "12dB BPF",
        "24dB BPF", "12dB Notch"}},
      {"kPitchLock", offOn},
      {"kTrip1", {"None", "Dotted", "Triplet"}},
      {"kSync1",
       {"16 bars", "8 bars", "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32",
        "1/64"}},
      {"kEnvSource", {"Int+Ext", "Ext", "Int"}},
      {"kStereoMode", {"Stereo", "L+R", "M+S"}},
      {"kDelaySynch", offOn},
      {"kDelaySynchTime",
       {"1/2", "1/2t", "1/4.", "1/4", "1/4t", "1/8.", "1/8", "1/8t", "1/16.", "1/16", "1/16t",
        "1/32.", "1/32", "1/32t"}},
      {"kTopology",
       {"Delay (FB), Filter", "Delay, Filter (FB)", "Filter, Delay (FB)", "Delay (FB) | Filter"}},
      {"kFXMixPoint", {"Delay", "Filter"}},
      {"kGainPoint", {"Input", "Shifter", "Delay", "Filter", "Mix"}},
  };
  return items;
}

// The menu of parameter `name`, or null. The "_b" twins, the three LFOs and
// the second delay-sync switch share the first one's menu.
const std::vector<std::string>* menuOf(std::string name) {
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "_b") == 0) name.resize(name.size() - 2);
  if (name == "kTrip2" || name == "kTrip3") name = "kTrip1";
  if (name == "kSync2" || name == "kSync3") name = "kSync1";
  const auto& items = menuItems();
  const auto found = items.find(name);
  return found == items.end() ? nullptr : &found->second;
}

// LFO shape kinds of the editor's menu (the per-program values 1004..1006),
// and the shape texts the editor sets for the drawn kinds 0..4.
const char* const kShapeKinds[9] = {"Square", "Triangle", "Saw",     "RevSaw", "Sine",
                                    "Random", "C Random", "C Rnd S", "Custom"};
const char* const kKindShapeTexts[5] = {
    "0,0,0.5,0,0.2,0,0.3,0,0.5,0,0.5,1,0.5,0.2,0.5,0.8,0.5,1,1,1,0.7,1,0.8,1",
    "0,1,0.5,0,0.1,0.8,0.4,0.2,0.5,0,1,1,0.6,0.2,0.9,0.8",
    "0,0,1,1,0.3,0.3,0.7,0.7",
    "0,1,1,0,0.3,0.7,0.7,0.3",
    "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1",
};
constexpr int kCycleRandomKind = 6;
constexpr int kCycleRandomStepsKind = 7;
constexpr int kCustomKind = 8;
constexpr int kFirstGUIValue = 1000;

// The shape text of "steps V1 V2 ...": flat steps of equal width, each value
// -1..+1 as the LFO outputs it (+1 at the top of the drawing box).
std::string stepsShapeText(const std::vector<double>& values) {
  std::string text;
  char number[64];
  const double n = static_cast<double>(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    // The LFO reads y = 1 - 2 (Y - 1) / (H - 2) from box row Y of H rows.
    const double height = 277.0;
    const double y = (1.0 + (1.0 - values[k]) * 0.5 * (height - 2.0)) / height;
    const double x0 = static_cast<double>(k) / n;
    const double x1 = static_cast<double>(k + 1) / n;
    const double points[8] = {x0, y, x1, y, x0 + (x1 - x0) / 3.0, y, x1 - (x1 - x0) / 3.0, y};
    for (int i = 0; i < 8; ++i) {
      std::snprintf(number, sizeof number, "%s%.6f", text.empty() ? "" : ",", points[i]);
      text += number;
    }
  }
  return text;
}

// The text the effect keeps for a shape: parsed into the effect's shape model
// (which clamps its points into the drawing box) and printed back, as the
// editor does when it stores a program's shape.
std::string storedShapeText(const std::string& text) {
  LFOShape shape;
  shape.parse(text.c_str());
  return shape.toText();
}

struct Program {
  std::string name;
  float values[kNumParams];  // normalised, as stored
  double plain[kNumParams];  // as the settings asked, for the read-back check
  bool set[kNumParams];
  float guiValues[8];
  std::string shapeTexts[3];
};

int parameterNumber(const std::string& name) {
  const int32_t number = parameterNumberOf(name.c_str());
  return number >= 0 && number < kNumParams ? number : -1;
}

// A pitch amount in semitones: "7 st". For the pitch shifts it is the shift;
// for a modulation amount on the pitch destination it is the shift at full
// source swing (+1). Both become the parameter's percent.
std::optional<double> semitones(const std::string& value) {
  if (value.size() < 3 || value.compare(value.size() - 2, 2, "st") != 0) return std::nullopt;
  return numberIn(trimmed(value.substr(0, value.size() - 2)));
}

bool isPitchAmount(int number) {
  const int firstEngineModPitch = 13 + 1;  // kMod12: source 1 on destination 2
  for (int engineBase : {0, 49})
    for (int source = 0; source < 4; ++source)
      if (number == engineBase + firstEngineModPitch + 9 * source) return true;
  return false;
}

void applySetting(Program& program, const Setting& s, const std::string& file) {
  const std::string at = where(file, s.line);
  // LFO shapes: shape1..shape3.
  for (int k = 0; k < 3; ++k) {
    if (s.key != "shape" + std::to_string(k + 1)) continue;
    int kind = kCustomKind;
    std::string text;
    for (int i = 0; i < 5; ++i)
      if (s.value == kShapeKinds[i]) {
        kind = i;
        text = kKindShapeTexts[i];
      }
    // The kinds that redraw themselves at random every cycle start flat.
    for (int i : {kCycleRandomKind, kCycleRandomStepsKind})
      if (s.value == kShapeKinds[i]) {
        kind = i;
        text = stepsShapeText({0.0});
      }
    if (text.empty() && s.value.rfind("steps ", 0) == 0) {
      std::istringstream in(s.value.substr(6));
      std::vector<double> values;
      std::string word;
      while (in >> word) {
        const std::optional<double> v = numberIn(word);
        if (!v || *v < -1.0 || *v > 1.0) throw BankError(at + "a step value lies in -1..1: " + word);
        values.push_back(*v);
      }
      if (values.empty() || values.size() > 34)
        throw BankError(at + "steps takes 1 to 34 values");
      text = stepsShapeText(values);
    }
    if (text.empty()) {
      // A shape text as the product writes it: eight numbers per segment.
      size_t numbers = 1;
      for (char c : s.value) numbers += c == ',';
      if (numbers % 8 != 0 || !numberIn(s.value.substr(0, s.value.find(','))))
        throw BankError(at + "a shape is a kind (Square, Triangle, Saw, RevSaw, Sine, C Random, C Rnd S), "
                             "\"steps V1 V2 ...\" or a shape text of eight numbers per segment");
      text = s.value;
    }
    program.shapeTexts[k] = storedShapeText(text);
    program.guiValues[4 + k] = static_cast<float>(kind);
    return;
  }
  // Per-program editor values by name, as plain numbers.
  const int32_t gui = parameterNumberOf(s.key.c_str());
  if (gui >= kFirstGUIValue && gui < kFirstGUIValue + 8) {
    if (gui >= kFirstGUIValue + 4 && gui <= kFirstGUIValue + 6)
      throw BankError(at + "set the LFO shape with shape1..shape3; its kind follows");
    const std::optional<double> v = numberIn(s.value);
    if (!v || *v != std::floor(*v) || *v < 0 || *v > 15)
      throw BankError(at + s.key + " takes a whole number");
    program.guiValues[gui - kFirstGUIValue] = static_cast<float>(*v);
    return;
  }
  const int number = parameterNumber(s.key);
  if (number < 0) throw BankError(at + "unknown parameter '" + s.key + "'");
  if (number > kGainPoint)
    throw BankError(at + s.key + " is global: a program does not carry it");
  const ParameterInfo& row = parameterTable[number];
  double plain = 0.0;
  if (const std::vector<std::string>* items = menuOf(s.key)) {
    bool found = false;
    for (size_t i = 0; i < items->size(); ++i)
      if ((*items)[i] == s.value) {
        plain = row.minimum + static_cast<double>(i);
        found = true;
      }
    if (!found) {
      std::string list;
      for (const std::string& item : *items) list += (list.empty() ? "" : ", ") + item;
      throw BankError(at + s.key + " is one of: " + list);
    }
  } else if (const std::optional<double> st = semitones(s.value)) {
    if (number == kPitchShift || number == kPitchShift_b)
      plain = *st * 100.0 / 12.0;  // 100 % is one octave up
    else if (isPitchAmount(number))
      plain = *st * 100.0 / 24.0;  // 100 % of a full swing is 24 semitones
    else
      throw BankError(at + "semitones apply to the pitch shifts and pitch amounts only");
  } else if (const std::optional<double> v = numberIn(s.value)) {
    plain = *v;
  } else {
    throw BankError(at + "'" + s.value + "' is no value of " + s.key);
  }
  const bool stepped = row.curve == kCurveSteps || row.curve == kCurveOnOff;
  if (stepped && plain != std::floor(plain))
    throw BankError(at + s.key + " takes whole steps");
  // The range ends are single-precision numbers (0.1 stands for 0.1f).
  const double slack = 1e-6 * (std::fabs(row.minimum) + std::fabs(row.maximum));
  if (plain < row.minimum - slack || plain > row.maximum + slack) {
    std::ostringstream range;
    range << row.minimum << ".." << row.maximum;
    throw BankError(at + s.key + " lies in " + range.str());
  }
  if (program.set[number]) throw BankError(at + s.key + " is set twice");
  program.set[number] = true;
  program.plain[number] = plain;
  program.values[number] =
      plainToNormalized(row.curve, static_cast<float>(plain), row.minimum, row.maximum);
}

std::vector<Program> buildPrograms(const std::vector<ProgramSpec>& specs, const std::string& file) {
  const ProgramGUIData fresh;
  std::vector<Program> programs(kNumPrograms);
  for (Program& p : programs) {
    p.name = "-";
    for (int i = 0; i < kNumParams; ++i) {
      const ParameterInfo& row = parameterTable[i];
      p.values[i] = plainToNormalized(row.curve, row.plainValue, row.minimum, row.maximum);
      p.plain[i] = row.plainValue;
      p.set[i] = false;
    }
    std::memcpy(p.guiValues, fresh.guiValues, sizeof p.guiValues);
    for (int k = 0; k < 3; ++k) p.shapeTexts[k] = fresh.shapeTexts[k];
  }
  std::set<int> numbers;
  std::set<std::string> names;
  for (const ProgramSpec& spec : specs) {
    const std::string at = where(file, spec.line);
    if (!numbers.insert(spec.number).second)
      throw BankError(at + "program " + std::to_string(spec.number) + " is given twice");
    if (spec.name.empty() || spec.name == "-" || spec.name.size() > 23)
      throw BankError(at + "a program name has 1 to 23 characters and is not \"-\"");
    if (!names.insert(spec.name).second)
      throw BankError(at + "the name \"" + spec.name + "\" is given twice");
    Program& program = programs[spec.number];
    program.name = spec.name;
    for (const Setting& s : spec.settings) applySetting(program, s, file);
  }
  // The preset sequencer steps through the programs before the first "-":
  // the named programs come first, without gaps.
  for (int n = 0; n < static_cast<int>(specs.size()); ++n)
    if (!numbers.count(n))
      throw BankError(file + ": programs 0.." + std::to_string(specs.size() - 1) +
                      " must all be given; " + std::to_string(n) + " is missing");
  return programs;
}

// --- The bank ---------------------------------------------------------------

// A scratch home folder for the effect objects of this run, removed at the end.
class ScratchHome {
 public:
  ScratchHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vl-factory-bank-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
      throw BankError("cannot make a scratch folder: " + std::string(std::strerror(errno)));
    path_ = buffer.data();
    setenv("VIBROLUNE_HOME", path_.c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

 private:
  std::string path_;
};

std::vector<unsigned char> writeBank(const std::vector<Program>& programs) {
  std::unique_ptr<Plug> effect(new Plug(nullptr));
  for (int p = 0; p < kNumPrograms; ++p) {
    ProgramSlot& slot = effect->programs[p];
    std::snprintf(slot.name, sizeof slot.name, "%s", programs[p].name.c_str());
    std::memcpy(slot.values, programs[p].values, sizeof slot.values);
    ProgramGUIData& gui = effect->programGUIData[p];
    std::memcpy(gui.guiValues, programs[p].guiValues, sizeof gui.guiValues);
    for (int k = 0; k < 3; ++k) gui.shapeTexts[k] = programs[p].shapeTexts[k];
  }
  // A new instance starts in program 0; its A/B slots hold what it started with.
  effect->setProgram(0);
  for (ProgramSlot& slot : effect->abSlots)
    std::memcpy(slot.values, programs[0].values, sizeof slot.values);
  void* data = nullptr;
  const VstInt32 size = effect->getChunk(&data, false);
  if (size <= 0 || !data) throw BankError("the effect wrote no bank");
  const auto* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}

// Reads the bank into a fresh effect and compares every program with the
// settings: names, GUI values and shape texts exactly, values in the
// parameter's units (stepped ones exactly).
void checkBank(std::vector<unsigned char> bank, const std::vector<Program>& programs) {
  std::unique_ptr<Plug> effect(new Plug(nullptr));
  effect->setChunk(bank.data(), static_cast<VstInt32>(bank.size()), false);
  for (int p = 0; p < kNumPrograms; ++p) {
    const std::string what = "program " + std::to_string(p) + " \"" + programs[p].name + "\": ";
    if (programs[p].name != effect->programs[p].name)
      throw BankError(what + "read back as \"" + effect->programs[p].name + "\"");
    for (int i = 0; i < kGainPoint + 1; ++i) {
      const ParameterInfo& row = parameterTable[i];
      const double got = normalizedToPlain(row.curve, effect->programs[p].values[i], row.minimum, row.maximum);
      const bool stepped = row.curve == kCurveSteps || row.curve == kCurveOnOff;
      const double tolerance = stepped ? 0.0 : 1e-4 * (row.maximum - row.minimum);
      if (std::fabs(got - programs[p].plain[i]) > tolerance)
        throw BankError(what + parameterNameOf(i) + " read back as " + std::to_string(got) + ", not " +
                        std::to_string(programs[p].plain[i]));
    }
    const ProgramGUIData& gui = effect->programGUIData[p];
    for (int k = 0; k < 8; ++k)
      if (gui.guiValues[k] != programs[p].guiValues[k])
        throw BankError(what + parameterNameOf(kFirstGUIValue + k) + " did not read back");
    for (int k = 0; k < 3; ++k)
      if (gui.shapeTexts[k] != programs[p].shapeTexts[k])
        throw BankError(what + "shape" + std::to_string(k + 1) + " did not read back");
  }
}

// Writes through a temporary file and a rename: a failed build leaves no
// half-written bank behind that would count as up to date.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  const std::string temporary = path + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) throw BankError("cannot write " + temporary + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::remove(temporary.c_str());
    throw BankError("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw BankError("cannot rename " + temporary + " to " + path + ": " + std::strerror(errno));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_factory_bank SETTINGS OUTPUT\n");
    return 2;
  }
  try {
    loadParameterNames();
    const std::vector<Program> programs = buildPrograms(readSettings(argv[1]), argv[1]);
    ScratchHome home;
    const std::vector<unsigned char> bank = writeBank(programs);
    checkBank(bank, programs);
    writeFile(argv[2], bank);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_factory_bank: %s\n", e.what());
    return 1;
  }
  return 0;
}
