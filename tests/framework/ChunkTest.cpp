// The state chunk: packed and plain forms, the bank and preset layouts, what a
// load takes and keeps, and the chunks that are refused with nothing applied.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <sstream>

#include "StateTestSupport.h"

namespace {

// Splits at each newline and drops it, so a text ending in "}" without a newline still gives "}"
// as its last element.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Returns a copy, because the block that getChunk hands out stays with the effect and is gone
// after a resume. The check on chunkText ties the returned pointer to that block.
Bytes takeChunk(StateEffect& effect, bool isPreset) {
  void* data = nullptr;
  const VstInt32 size = effect.getChunk(&data, isPreset);
  EXPECT_EQ(data, effect.chunkText);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return Bytes(bytes, bytes + size);
}

// Takes the bytes by value so that setChunk gets a writable copy and the caller's chunk can be
// used again. An empty chunk goes in as a null pointer with size 0.
void apply(StateEffect& effect, Bytes bytes, bool isPreset) {
  effect.setChunk(bytes.empty() ? nullptr : bytes.data(), static_cast<VstInt32>(bytes.size()), isPreset);
}

// The host is a member, so it exists before the effects that a test body builds as locals and
// outlives them.
class ChunkTest : public ::testing::Test {
 protected:
  FakeHost host;
};

TEST_F(ChunkTest, BankChunkOfAFreshEffectIsPackedFormattedJSON) {
  StateEffect effect;
  const Bytes chunk = takeChunk(effect, false);
  ASSERT_GT(chunk.size(), 6u);
  EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "ZIP ");
  // A zlib stream opens with 0x78 for deflate with a 32 KB window; 0xDA as the second byte marks
  // the strongest compression levels.
  EXPECT_EQ(chunk[4], 0x78);
  EXPECT_EQ(chunk[5], 0xDA);

  // The stream holds the formatted text and its NUL, nothing after it.
  std::vector<unsigned char> inflated(4 << 20);
  // Goes in as the room available and comes back as the number of bytes written.
  uLongf inflatedSize = inflated.size();
  ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, chunk.data() + 4, chunk.size() - 4), Z_OK);
  // The string stops at the first NUL, so the size check below fails both for a NUL inside the
  // text and for bytes behind it.
  const std::string text(reinterpret_cast<const char*>(inflated.data()));
  EXPECT_EQ(inflatedSize, text.size() + 1);
  EXPECT_EQ(text.rfind("{\n\t\"presets\":\t[{\n\t\t\t\"parameters\":\t{\n\t\t\t\t\"kBypass\":\t0,\n", 0), 0u);

  const std::vector<std::string> rows = lines(text);
  // Compares whole rows, so the tabs in front and the comma at the end count as well.
  auto count = [&](const std::string& row) { return std::count(rows.begin(), rows.end(), row); };
  // 64 programs have 63 joints and 8 slots have 7. Both lists sit at the same depth, so the same
  // row serves both and is found 70 times.
  EXPECT_EQ(count("\t\t}, {"), 63 + 7);  // between programs, between slots
  EXPECT_EQ(count("\t\t}],"), 1);        // after the last program
  EXPECT_EQ(count("\t\"ab\":\t[{"), 1);
  EXPECT_EQ(count("\t\t\t\"parameters\":\t{"), 64 + 8);
  EXPECT_EQ(count("\t\t\t},"), 64);       // "parameters" closed before "name"
  EXPECT_EQ(count("\t\t\t\"name\":\t\"-\""), 64);
  EXPECT_EQ(count("\t\t\t\t\"kSequenceRandom\":\t0"), 64 + 8);  // last member: no comma
  // A whole number is written without decimals, here 1, while 0.5 in the next check gets all six.
  EXPECT_EQ(count("\t\t\t\t\"kWetDry\":\t1,"), 64 + 8);
  EXPECT_EQ(count("\t\t\t\t\"kGain\":\t0.500000,"), 64 + 8);
  EXPECT_EQ(rows.back(), "}");
  EXPECT_EQ(rows[rows.size() - 2], "\t\t}]");  // the last slot; no "settings" without an editor
  EXPECT_EQ(chunkText(chunk.data(), static_cast<VstInt32>(chunk.size())), text);

  // The kept block lives until the next getChunk or resume.
  effect.resume();
  EXPECT_EQ(effect.chunkText, nullptr);
}

TEST_F(ChunkTest, BankRoundTripKeepsSixDecimals) {
  StateEffect source;
  // Special values at the front of each program, decimals of six places after.
  const float specials[] = {0.f, 1.f, 0.5f, 1.5f, -0.25f, 1e-7f, 0.000001f, 0.999999f};
  // Past the specials each value is a whole number of millionths: row 0, i 8 gives 8 * 104729 =
  // 837832, so 0.837832. Six decimals hold that completely, which is why the comparisons after
  // loading can ask for exact equality. Of the specials, 1e-7f is too small for six decimals and
  // must still come back unchanged, as must 1.5f and -0.25f from outside 0 to 1.
  auto valueOf = [&](int row, int i) {
    if (i < 8) return specials[i];
    return static_cast<float>(((row * 7919 + i * 104729) % 1000000) / 1e6);
  };
  for (int j = 0; j < kNumPrograms; ++j) {
    for (int i = 0; i < kNumParams; ++i) source.programs[j].values[i] = valueOf(j, i);
    std::snprintf(source.programs[j].name, sizeof source.programs[j].name, "Program %d", j);
  }
  // Rows from 100 on differ from the program rows 0 to 63 past the specials, so a slot filled from
  // a program would be noticed.
  for (int s = 0; s < source.numABSlots; ++s)
    for (int i = 0; i < kNumParams; ++i) source.abSlots[s].values[i] = valueOf(100 + s, i);
  source.programs[3].values[kDelay] = 0.1234567f;  // more than six decimals

  const Bytes chunk = takeChunk(source, false);
  StateEffect loaded;
  // The live values are compared with row 0 at the end, so program 0 has to be the current one
  // when the chunk is applied.
  loaded.setProgram(0);
  apply(loaded, chunk, false);

  for (int j = 0; j < kNumPrograms; ++j) {
    EXPECT_STREQ(loaded.programs[j].name, source.programs[j].name);
    for (int i = 0; i < kNumParams; ++i) {
      // This one value was overwritten with seven decimals and comes back rounded, 0.1234567 as
      // 0.123457; it is checked on its own below.
      if (j == 3 && i == kDelay) continue;
      ASSERT_EQ(loaded.programs[j].values[i], valueOf(j, i)) << "program " << j << " parameter " << i;
    }
  }
  EXPECT_EQ(loaded.programs[3].values[kDelay], 0.123457f);
  for (int s = 0; s < loaded.numABSlots; ++s)
    for (int i = 0; i < kNumParams; ++i) ASSERT_EQ(loaded.abSlots[s].values[i], valueOf(100 + s, i));
  // The current program is applied to the live parameters once more.
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(loaded.parameters[i].value, valueOf(0, i)) << i;
}

TEST_F(ChunkTest, PresetChunkCarriesAndReplacesTheCurrentProgramOnly) {
  StateEffect source;
  source.setProgram(5);
  // Thousandths survive the six decimals exactly, and each parameter gets its own value, so two
  // swapped parameters would show.
  for (int i = 0; i < kNumParams; ++i) source.programs[5].values[i] = static_cast<float>(i) / 1000.f;
  std::strcpy(source.programs[5].name, "Lead");
  const Bytes chunk = takeChunk(source, true);
  EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "ZIP ");

  JSONItem* tree = jsonParse(chunkText(chunk.data(), static_cast<VstInt32>(chunk.size())).c_str());
  ASSERT_TRUE(tree);
  std::vector<std::string> members;
  // Walks the top level in written order. A preset has its program's members directly there, with
  // no "presets" or "ab" around them.
  for (JSONItem* m = tree->child; m; m = m->next) members.push_back(m->name);
  EXPECT_EQ(members, (std::vector<std::string>{"parameters", "name"}));
  EXPECT_EQ(jsonGetArraySize(jsonGetObjectItem(tree, "parameters")), kNumParams);
  jsonDelete(tree);

  StateEffect target;
  // Differs from the source's program 5 on purpose: the load goes to the receiver's current
  // program, wherever the preset was saved.
  target.setProgram(2);
  const ProgramSlot untouched = target.programs[0];
  apply(target, chunk, true);
  EXPECT_STREQ(target.programs[2].name, "Lead");
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(target.programs[2].values[i], static_cast<float>(i) / 1000.f) << i;
    EXPECT_EQ(target.parameters[i].value, static_cast<float>(i) / 1000.f) << i;
    EXPECT_EQ(target.programs[0].values[i], untouched.values[i]) << i;
  }
  EXPECT_STREQ(target.programs[0].name, "-");
  EXPECT_EQ(target.getProgram(), 2);
}

TEST_F(ChunkTest, FormsThatAreReadAndFormsThatAreRefused) {
  const std::string bank =
      "{\"presets\": [{\"parameters\": {\"kWetDry\": 0.25}, \"name\": \"Loaded\"}]}";
  Bytes plainWithTail = plainChunk(bank);
  plainWithTail.push_back('x');
  // A zlib stream ends in a four-byte checksum, so cutting six bytes also takes away compressed
  // data.
  Bytes truncated = packedChunk(bank);
  truncated.resize(truncated.size() - 6);
  // The bytes 1, 2 after the tag cannot start a zlib stream, whose first byte has 8 in its low
  // four bits for deflate.
  Bytes garbage = {'Z', 'I', 'P', ' ', 1, 2, 3, 4, 5, 6, 7, 8};
  Bytes noNul(bank.begin(), bank.end());
  struct Case {
    const char* what;
    Bytes bytes;
    bool applied;
  } cases[] = {
      {"packed", packedChunk(bank), true},
      {"plain JSON with its NUL", plainChunk(bank), true},
      {"plain JSON, bytes after the NUL", plainWithTail, true},
      {"plain JSON without its NUL", noNul, false},
      {"truncated stream", truncated, false},
      {"tag and no zlib stream", garbage, false},
      {"tag only", Bytes{'Z', 'I', 'P', ' '}, false},
      {"shorter than 4 bytes", Bytes{'{', '}', 0}, false},
      {"empty", Bytes{}, false},
      {"plain JSON that does not parse", plainChunk("{\"presets\": [{"), false},
      {"packed JSON that does not parse", packedChunk("{\"presets\" [}"), false},
      {"packed non-finite number", packedChunk("{\"presets\": [{\"parameters\": {\"kWetDry\": 1e400}, \"name\": \"Loaded\"}]}"), false},
  };
  // Each case gets a new effect, so nothing applied by one case can hide a failure in the next.
  for (const Case& c : cases) {
    StateEffect effect;
    const float before = effect.programs[0].values[kWetDry];
    const int updates = effect.fullUpdates;
    apply(effect, c.bytes, false);
    // A full update runs either way (applying the current program adds one).
    EXPECT_EQ(effect.fullUpdates, updates + (c.applied ? 2 : 1)) << c.what;
    if (c.applied) {
      EXPECT_STREQ(effect.programs[0].name, "Loaded") << c.what;
      EXPECT_EQ(effect.programs[0].values[kWetDry], 0.25f) << c.what;
    } else {
      EXPECT_STREQ(effect.programs[0].name, "-") << c.what;
      EXPECT_EQ(effect.programs[0].values[kWetDry], before) << c.what;
      // The bank has no "ab", and an accepted load would then fill the slots with the live 0.25. A
      // refused one must skip that step too.
      for (int s = 0; s < effect.numABSlots; ++s) EXPECT_EQ(effect.abSlots[s].values[kWetDry], before);
    }
  }
  // A null pointer with a size is refused too.
  StateEffect effect;
  effect.setChunk(nullptr, 100, false);
  EXPECT_STREQ(effect.programs[0].name, "-");
}

TEST_F(ChunkTest, MembersAreFoundIgnoringCaseAndValuesFollowTheRules) {
  StateEffect effect;
  // The bank below lists programs 0 to 9 only. These marks differ from a fresh program, so they
  // show whether program 10 was touched.
  effect.programs[10].values[kWetDry] = 0.9f;
  std::strcpy(effect.programs[10].name, "Kept");
  const float gainBefore = effect.programs[0].values[kGain];
  const float qBefore = effect.programs[0].values[kQ];
  std::string bank =
      "{\"Presets\": [{\"parameters\": {\"KBYPASS\": 1, \"kWetDry\": 0.25, \"kwetdry\": 0.75,"
      " \"kDelay\": \"text\", \"kFeedback\": 1.5, \"kGain\": 1e39, \"kNoSuchParameter\": 0.5},"
      " \"NAME\": \"A name far longer than twenty-three characters\"}";
  // Program 3 becomes kWetDry 0.3 with the name "P3"; program 4 gets the bare number 7 as its
  // name.
  for (int j = 1; j < 10; ++j)
    bank += ", {\"parameters\": {\"kWetDry\": 0." + std::to_string(j) + "}, \"name\": " +
            (j == 4 ? std::string("7") : "\"P" + std::to_string(j) + "\"") + "}";
  bank += "], \"AB\": [{\"parameters\": {\"kQ\": 0.125}}]}";
  apply(effect, plainChunk(bank), false);

  const ProgramSlot& first = effect.programs[0];
  EXPECT_EQ(first.values[kBypass], 1.f);
  EXPECT_EQ(first.values[kWetDry], 0.25f);      // the first of two equal names
  EXPECT_EQ(first.values[kDelay], 0.f);         // not a number: 0
  EXPECT_EQ(first.values[kFeedback], 1.5f);     // not clamped
  EXPECT_EQ(first.values[kGain], gainBefore);   // beyond float: kept
  EXPECT_EQ(first.values[kQ], qBefore);         // missing: kept
  EXPECT_STREQ(first.name, "A name far longer than ");  // 23 characters
  EXPECT_STREQ(effect.programs[3].name, "P3");
  EXPECT_STREQ(effect.programs[4].name, "-");  // a name that is not a text
  EXPECT_EQ(effect.programs[9].values[kWetDry], 0.9f);
  EXPECT_STREQ(effect.programs[10].name, "Kept");  // programs from 10 on keep everything
  EXPECT_EQ(effect.programs[10].values[kWetDry], 0.9f);
  EXPECT_EQ(effect.parameters[kWetDry].value, 0.25f);  // program 0 re-applied
  EXPECT_EQ(effect.abSlots[0].values[kQ], 0.125f);     // "AB" finds the slots
  EXPECT_EQ(effect.abSlots[1].values[kQ], qBefore);
}

// Just above FLT_MAX, though near enough to round to it: outside the float
// range all the same, so the narrowing is not done and the old value stays.
TEST_F(ChunkTest, ValueJustBeyondTheFloatRangeKeepsTheOldValue) {
  StateEffect effect;
  const float gainBefore = effect.programs[0].values[kGain];
  const float qBefore = effect.programs[0].values[kQ];
  // FLT_MAX is about 3.40282347e38, and 3.4028235e38 lies less than half a float step above it. A
  // plain cast would round it to FLT_MAX, so the range has to be tested on the double.
  apply(effect,
        plainChunk("{\"presets\": [{\"parameters\": {\"kGain\": 3.4028235e38, \"kQ\": -3.4028235e38,"
                   " \"kWetDry\": 0.5}}]}"),
        false);
  EXPECT_EQ(effect.programs[0].values[kGain], gainBefore);
  EXPECT_EQ(effect.programs[0].values[kQ], qBefore);
  // Only the values out of range are passed over; the rest of the same program is still taken.
  EXPECT_EQ(effect.programs[0].values[kWetDry], 0.5f);
}

TEST_F(ChunkTest, MissingPresetsOrSlots) {
  {
    // No "ab": every slot takes the live values after the programs were applied.
    StateEffect effect;
    apply(effect, plainChunk("{\"presets\": [{\"parameters\": {\"kWetDry\": 0.3, \"kQ\": 0.7}}]}"), false);
    for (int s = 0; s < effect.numABSlots; ++s)
      for (int i = 0; i < kNumParams; ++i) ASSERT_EQ(effect.abSlots[s].values[i], effect.parameters[i].value);
    // The loop above would also pass if nothing had been loaded; this shows that 0.3 reached the
    // last slot.
    EXPECT_EQ(effect.abSlots[7].values[kWetDry], 0.3f);
  }
  {
    // No "presets": no program changes and the current program is not applied.
    StateEffect effect;
    effect.programs[0].values[kWetDry] = 0.9f;  // stored, not live
    // Applying program 0 again would turn the live value into the stored 0.9, which the check
    // after the load would catch.
    const float live = effect.parameters[kWetDry].value;
    apply(effect, plainChunk("{\"ab\": [{\"parameters\": {\"kWetDry\": 0.2}}]}"), false);
    EXPECT_EQ(effect.parameters[kWetDry].value, live);
    EXPECT_EQ(effect.programs[0].values[kWetDry], 0.9f);
    EXPECT_EQ(effect.abSlots[0].values[kWetDry], 0.2f);
  }
}

// "ZIP " and a stream of `spaces` blanks followed by `tail` and its NUL.
Bytes paddedChunk(std::size_t spaces, const std::string& tail) {
  // Zeroed because deflateInit reads the allocator fields, where null selects zlib's own
  // allocator.
  z_stream zs{};
  // Level 1 keeps the large inputs quick. Its second header byte is 0x01 instead of 0xDA, so the
  // reader has to accept that as well.
  deflateInit(&zs, 1);
  Bytes out = {'Z', 'I', 'P', ' '};
  std::vector<unsigned char> block(1 << 16, ' ');
  unsigned char buffer[1 << 16];
  auto feed = [&](const unsigned char* in, std::size_t n, int flush) {
    zs.next_in = const_cast<unsigned char*>(in);
    zs.avail_in = static_cast<uInt>(n);
    // A completely filled buffer may mean that more output is waiting, so deflate is called again
    // until it leaves room.
    do {
      zs.next_out = buffer;
      zs.avail_out = sizeof buffer;
      deflate(&zs, flush);
      out.insert(out.end(), buffer, buffer + (sizeof buffer - zs.avail_out));
    } while (zs.avail_out == 0);
  };
  for (std::size_t left = spaces; left > 0;) {
    const std::size_t n = std::min(left, block.size());
    feed(block.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  // The extra byte is the NUL behind the text, and Z_FINISH writes out what deflate still holds,
  // along with the checksum.
  feed(reinterpret_cast<const unsigned char*>(tail.c_str()), tail.size() + 1, Z_FINISH);
  deflateEnd(&zs);
  return out;
}

TEST_F(ChunkTest, InflationIsCappedAt64MiB) {
  const std::string bank = "{\"presets\": [{\"name\": \"Big\"}]}";
  {
    // Far above any real bank but under the cap: read.
    StateEffect effect;
    // 3 MiB of blanks are 48 blocks of 65536 bytes. JSON allows blanks before the value, so the
    // bank still parses.
    apply(effect, paddedChunk(std::size_t{3} << 20, bank), false);
    EXPECT_STREQ(effect.programs[0].name, "Big");
  }
  {
    StateEffect effect;
    // The blanks alone use up the whole cap, so the text behind them exceeds it. They pack very
    // small, so the chunk's own size gives no hint.
    apply(effect, paddedChunk(kMaxUnpackedChunkBytes, bank), false);
    EXPECT_STREQ(effect.programs[0].name, "-");
  }
}

TEST_F(ChunkTest, NumbersIgnoreADecimalCommaLocale) {
  // The locale holds for the whole process. Under it printf would write 0,500000 and strtod would
  // stop at the point, reading 0.123456 as 0, so both saving and loading run inside it.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  StateEffect source;
  source.programs[0].values[kWetDry] = 0.5f;
  source.programs[0].values[kQ] = 0.123456f;
  const Bytes chunk = takeChunk(source, false);
  StateEffect loaded;
  apply(loaded, chunk, false);
  const std::string text = chunkText(chunk.data(), static_cast<VstInt32>(chunk.size()));
  // Set back before the checks, so that later tests in the process run with the decimal point
  // again.
  std::setlocale(LC_ALL, "C");
  EXPECT_NE(text.find("\"kWetDry\":\t0.500000,"), std::string::npos);
  EXPECT_EQ(loaded.programs[0].values[kWetDry], 0.5f);
  EXPECT_EQ(loaded.programs[0].values[kQ], 0.123456f);
}

}  // namespace
