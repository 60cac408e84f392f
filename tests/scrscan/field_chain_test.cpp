// The field chain: database numbers, keys, the key index, the record image of the screen
// parameter file, and the chain invariant over a full screen.
#include "scrscan/field_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "tests/scrscan/scan_fixture.h"

namespace scrscan::testing {
namespace {

TEST(ChainKeyTest, OrdersAsTheKeyText) {
  // The packed key must order every pair exactly as the key text does, including bytes
  // above 127, zero bytes and names that begin other names.
  std::mt19937 rng(7);
  const std::string alphabet("Aa\0\x7f\x80\xff(Z", 8);
  std::vector<common::FieldRecord> records;
  for (int i = 0; i < 400; ++i) {
    common::FieldRecord r;
    r.DatabaseNo = static_cast<std::uint16_t>(rng() % 3 == 0 ? rng() % 200 : rng() % 3);
    std::string name;
    for (std::size_t n = rng() % 17; n > 0; --n) name += alphabet[rng() % alphabet.size()];
    r.VarName = name;
    r.BaseLength = static_cast<std::uint8_t>(name.empty() ? 0 : rng() % (name.size() + 1));
    records.push_back(r);
  }
  for (const auto& a : records) {
    for (const auto& b : records) {
      ASSERT_EQ(ChainKey(a) < ChainKey(b), SortKey(a) < SortKey(b))
          << '"' << SortKey(a) << "\" \"" << SortKey(b) << '"';
    }
  }
}

TEST(ChainKeyTest, UpperIsTheKeyOfTheNameInCapitals) {
  // Every byte value at every place of the name, next to numbers whose bytes look like
  // small letters: only "a".."z" of the name change.
  for (std::uint16_t number : {0, 0x61, 0x617A, 0x7A7A, 0xFFFF}) {
    for (int c = 0; c < 256; ++c) {
      for (std::size_t at : {0u, 5u, 6u, 7u, 13u, 15u}) {
        std::string name = "azAZ@[`{09_zzzza";
        name[at] = static_cast<char>(c);
        for (std::size_t length : {at + 1, std::size_t{16}}) {
          const std::string cut = name.substr(0, length);
          EXPECT_EQ(ChainKey(number, cut).Upper(), ChainKey(number, UpperKey(cut)))
              << number << " " << c << " " << at << " " << length;
        }
      }
    }
  }
}

TEST(ChainKeyTest, SameUpperIsEqualUpperKeys) {
  // Names from bytes that differ from each other in the case bit alone, letters or not
  // ("@" and "`", "[" and "{"), at every place, and numbers whose bytes look like letters:
  // SameUpper agrees with comparing the Upper() keys whole.
  std::mt19937 rng(11);
  const std::string alphabet = "aA@`[{zZ_";
  std::vector<ChainKey> keys;
  for (int i = 0; i < 600; ++i) {
    std::string name;
    for (std::size_t n = rng() % 11; n > 0; --n) name += alphabet[rng() % alphabet.size()];
    keys.emplace_back(static_cast<std::uint16_t>(std::vector<int>{0, 0x41, 0x61}[rng() % 3]), name);
  }
  int same = 0;
  for (const ChainKey& a : keys) {
    for (const ChainKey& b : keys) {
      ASSERT_EQ(a.SameUpper(b), a.Upper() == b.Upper());
      same += a.SameUpper(b);
    }
  }
  EXPECT_GT(same, 1200);  // pairs that are one group, not only each key with itself
}

TEST(DatabaseNumberTest, NamesInFirstOccurrenceOrder) {
  DatabaseTable table;
  struct Case {
    std::string name;
    int number;
  };
  for (Case c : {Case{"CUST", 1}, Case{"  cust", 1}, Case{"Cust", 1}, Case{"CUST ", 2}, Case{"", 0},
                 Case{"   ", 0}, Case{"\xe4x", 3}, Case{"\xe4X", 3},
                 // A name is kept in eight characters, and found by them.
                 Case{"abcdefghij", 4}, Case{"ABCDEFGH", 4}}) {
    EXPECT_EQ(DatabaseNumber(table, c.name), c.number) << '"' << c.name << '"';
  }
  EXPECT_EQ(table.Names[3].Str(), "\xe4X");  // only a to z change case
  EXPECT_EQ(table.Names[4].Str(), "ABCDEFGH");
}

TEST(ChainOrderTest, KeysInOrderGoLastAndASortKeepsWritingOrderAmongEquals) {
  // Thousands of keys from a small pool: first runs that rise (each goes last, and Add
  // says so), then keys in any order; the reference keeps one list sorted by key text,
  // equal keys in writing order. Sorted after every batch, the order is the reference's.
  // Names share their first six bytes in one batch of three, so that equal first words
  // are sorted by the rest of the key.
  std::mt19937 rng(99);
  constexpr std::uint16_t kFirst = 3;
  ChainOrder order;
  order.Clear(kFirst);
  std::vector<std::pair<std::string, std::uint16_t>> reference;
  std::uint16_t r = kFirst;
  bool inOrder = true;
  for (int batch = 0; r < 5000; ++batch) {
    const bool rising = batch < 4;
    const int size = batch % 3 == 0 ? 1 : 1 + static_cast<int>(rng() % 255);
    for (int i = 0; i < size; ++i, ++r) {
      common::FieldRecord record;
      std::string name;
      if (rising) {
        record.DatabaseNo = static_cast<std::uint16_t>(batch);
        name = std::string(1, static_cast<char>('A' + i * 20 / size)) +
               std::string(i % 2, static_cast<char>('a' + i * 3 / size));
      } else {
        record.DatabaseNo = static_cast<std::uint16_t>(rng() % 3);
        name = batch % 3 == 2 ? "PREFIX" : "";
        name += std::string(1, static_cast<char>('A' + rng() % 20)) +
                std::string(rng() % 2, static_cast<char>('a' + rng() % 3));
      }
      record.VarName = name;
      record.BaseLength = static_cast<std::uint8_t>(record.VarName.size());
      const std::string key = SortKey(record);
      inOrder = inOrder && (reference.empty() || !(key < reference.back().first));
      ASSERT_EQ(order.Add(ChainKey(record)), inOrder) << "record " << r;
      auto at = std::upper_bound(reference.begin(), reference.end(), key,
                                 [](const std::string& k, const auto& e) { return k < e.first; });
      reference.insert(at, {key, r});
    }
    order.Sort();
    ASSERT_EQ(order.Size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
      ASSERT_EQ(order.At(i), reference[i].second) << "batch " << batch << " place " << i;
  }
  EXPECT_FALSE(inOrder);
}

class ParamFileTest : public ScanDir {};

TEST_F(ParamFileTest, FlushWritesChangedRecordsFromTheGivenOne) {
  ParamFile file;
  ASSERT_EQ(file.Create(Path(kParams)), 0);
  for (std::uint32_t r = 0; r < 40; ++r) {
    common::RecordBytes b{};
    b.fill(static_cast<std::uint8_t>(r + 1));
    file.Write(r, b);
  }
  ASSERT_EQ(file.Flush(30), 0);
  std::vector<common::RecordBytes> records = Records();
  ASSERT_EQ(records.size(), 40u);
  EXPECT_EQ(records[29], common::RecordBytes{});  // not yet written
  EXPECT_EQ(records[30][0], 31);
  // Scattered changes, then everything still pending, in one flush.
  common::RecordBytes changed{};
  changed.fill(0xEE);
  for (std::uint32_t r : {2u, 3u, 25u, 39u}) file.Write(r, changed);
  ASSERT_EQ(file.Flush(), 0);
  records = Records();
  for (std::uint32_t r = 0; r < 40; ++r) {
    bool isChanged = r == 2 || r == 3 || r == 25 || r == 39;
    EXPECT_EQ(records[r][0], isChanged ? 0xEE : r + 1) << r;
    EXPECT_EQ(records[r], file.Read(r)) << r;
  }
  EXPECT_EQ(file.Close(), 0);
}

TEST_F(ParamFileTest, FlushWritesWhatChangedWhateverItsPattern) {
  // Rounds of changes in runs and alone, with gaps of every length around the merge gap,
  // links changed too (the sort's relinking among them), each round flushed from some
  // record on: the file holds every record from there as the image has it, and the
  // records before it as they were last written.
  constexpr int kOffset = 117;
  constexpr std::uint32_t kRecords = 300;
  std::mt19937 rng(3);
  ParamFile file;
  ASSERT_EQ(file.Create(Path(kParams)), 0);
  std::vector<common::RecordBytes> written(kRecords);
  for (std::uint32_t r = 0; r < kRecords; ++r) file.Write(r, common::RecordBytes{});
  ASSERT_EQ(file.Flush(), 0);
  file.KeepLinks(1, kOffset);
  for (int round = 0; round < 60; ++round) {
    for (std::uint32_t r = rng() % 20; r < kRecords; r += 1 + rng() % 12) {
      const std::uint32_t run = rng() % 4 == 0 ? 1 + rng() % 40 : 1;
      for (std::uint32_t i = r; i < std::min(r + run, kRecords); ++i) {
        common::RecordBytes b = file.Read(i);
        b[1 + rng() % 100] = static_cast<std::uint8_t>(rng());
        if (i >= 1) common::PutWord(b, kOffset, file.Link(i));
        file.Write(i, b);
      }
      r += run;
    }
    if (round % 3 == 1) {
      std::vector<std::uint16_t> order(kRecords - 1);
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
      std::shuffle(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(rng() % 100), rng);
      file.LinkInOrder(1, order.data(), order.size());
    }
    const std::uint32_t first = round % 2 == 0 ? 0 : rng() % kRecords;
    ASSERT_EQ(file.Flush(first), 0);
    // Nothing changed since: a second flush, from the start or later, writes nothing.
    ASSERT_EQ(file.Flush(first + 1), 0);
    std::vector<common::RecordBytes> records = Records();
    ASSERT_EQ(records.size(), kRecords);
    for (std::uint32_t r = 0; r < kRecords; ++r) {
      common::RecordBytes image = file.Read(r);
      if (r >= 1) common::PutWord(image, kOffset, file.Link(r));
      if (r >= first) written[r] = image;
      ASSERT_EQ(records[r], written[r]) << "round " << round << " record " << r;
    }
  }
  EXPECT_EQ(file.Close(), 0);
}

TEST_F(ParamFileTest, KeptLinksReachTheFileWithTheirRecords) {
  // Words kept out of the image go into each record's bytes when it is written: in a flush
  // from a later record they stay pending, and a record written over takes its own word.
  constexpr int kOffset = 117;
  ParamFile file;
  ASSERT_EQ(file.Create(Path(kParams)), 0);
  file.Write(0, common::RecordBytes{});
  file.KeepLinks(1, kOffset);
  for (std::uint32_t r = 1; r <= 20; ++r) {
    common::RecordBytes b{};
    b.fill(static_cast<std::uint8_t>(r));
    common::PutWord(b, kOffset, static_cast<std::uint16_t>(100 + r));
    file.Write(r, b);
  }
  ASSERT_EQ(file.Flush(), 0);
  file.SetLink(3, 7);     // an earlier record, changed after it was written
  file.SetLink(15, 300);  // one in the range flushed next
  ASSERT_EQ(file.Link(3), 7);
  ASSERT_EQ(file.Flush(10), 0);
  std::vector<common::RecordBytes> records = Records();
  EXPECT_EQ(common::GetWord(records[3], kOffset), 103);  // still pending
  EXPECT_EQ(common::GetWord(records[15], kOffset), 300);
  common::RecordBytes over{};
  over.fill(0x55);
  common::PutWord(over, kOffset, 9);
  file.Write(5, over);
  EXPECT_EQ(file.Link(5), 9);
  ASSERT_EQ(file.Flush(), 0);
  records = Records();
  for (std::uint32_t r = 1; r <= 20; ++r) {
    const std::uint16_t want = r == 3 ? 7 : r == 5 ? 9 : r == 15 ? 300 : 100 + r;
    EXPECT_EQ(common::GetWord(records[r], kOffset), want) << r;
    EXPECT_EQ(records[r][0], r == 5 ? 0x55 : r) << r;
  }
  EXPECT_EQ(file.Close(), 0);
}

class ChainInvariantTest : public ScanDir, public ::testing::WithParamInterface<bool> {};

TEST_P(ChainInvariantTest, OverFullScreens) {
  // Three screens of 255 fields with many repeated and case-different names, in any order
  // or (the parameter) rising through all three screens with runs of equal and of
  // case-different names: every FieldRecord is on the chain once, keys ascend, equal keys
  // keep their writing order, and GroupStart is 1 exactly where the upper-case key changes.
  const bool rising = GetParam();
  std::mt19937 rng(5);
  std::vector<std::string> screens;
  for (int s = 1; s <= 3; ++s) {
    std::vector<Block> blocks;
    for (int f = 0; f < 255; ++f) {
      std::string name;
      if (rising) {
        const int g = (s - 1) * 255 + f;
        name = std::string(1, static_cast<char>('A' + g / 40)) + std::to_string(g % 40 / 4) +
               (g % 4 < 2 ? "A" : "a");
      } else {
        name = std::string(1, "AaBbCc_1"[rng() % 8]);
        name += std::string(rng() % 3, "xYz"[rng() % 3]);
      }
      if (rng() % 5 == 0) name += "(1)";
      blocks.push_back(Field(
          name, rising ? std::string() : std::vector<std::string>{"", "a", "B", "  b"}[rng() % 4]));
    }
    screens.push_back("S" + std::to_string(s));
    Put(screens.back() + ".ATR", Atr(255, blocks));
  }
  Select(screens);
  Scan();
  std::vector<common::RecordBytes> records = Records();
  ASSERT_EQ(records.size(), 1u + 3u + 765u);
  std::vector<std::uint16_t> chain = Chain();
  ASSERT_EQ(chain.size(), 765u);
  EXPECT_EQ(std::set<std::uint16_t>(chain.begin(), chain.end()).size(), 765u);
  EXPECT_EQ(*std::min_element(chain.begin(), chain.end()), 4);
  EXPECT_EQ(*std::max_element(chain.begin(), chain.end()), 768);
  std::string previousUpper = "    0";
  for (std::size_t c = 0; c < chain.size(); ++c) {
    common::FieldRecord f = FieldAt(chain[c]);
    std::string key = SortKey(f);
    if (c > 0) {
      std::string before = SortKey(FieldAt(chain[c - 1]));
      ASSERT_LE(before, key) << c;
      if (before == key) {
        ASSERT_LT(chain[c - 1], chain[c]) << c;
      }
    }
    EXPECT_EQ(f.GroupStart, UpperKey(key) != previousUpper ? 1 : 0) << c;
    previousUpper = UpperKey(key);
  }
}

INSTANTIATE_TEST_SUITE_P(KeyOrders, ChainInvariantTest, ::testing::Bool());

}  // namespace
}  // namespace scrscan::testing
