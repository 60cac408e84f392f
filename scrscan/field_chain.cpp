#include "scrscan/field_chain.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace scrscan {
namespace {

// Clean records between two changed ones are written along with them when the gap is
// this short: one larger request costs less than two small ones.
constexpr std::size_t kMergeGap = 8;

// Offsets in a stored FieldRecord, for the fields that the chain reads or changes in place.
constexpr int kGroupStartOffset = 0;
constexpr int kNextFieldOffset = 117;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// ---- ParamFile ----

int ParamFile::Create(const std::string& hostPath) {
  records_.clear();
  dirty_.clear();
  firstDirty_ = SIZE_MAX;
  linkFirst_ = UINT32_MAX;
  links_.clear();
  return file_.Create(hostPath);
}

void ParamFile::KeepLinks(std::uint32_t first, int offset) {
  linkFirst_ = first;
  linkOffset_ = offset;
  links_.clear();
  links_.reserve(records_.capacity() > first ? records_.capacity() - first : 0);
  for (std::size_t r = first; r < records_.size(); ++r)
    links_.push_back(common::GetWord(records_[r], offset));
}

void ParamFile::SetLink(std::uint32_t recordNo, std::uint16_t value) {
  std::uint16_t& link = links_[recordNo - linkFirst_];
  if (link == value) return;
  link = value;
  dirty_[recordNo] = 1;
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

void ParamFile::Write(std::uint32_t recordNo, const common::RecordBytes& bytes) {
  if (recordNo == records_.size()) {
    records_.push_back(bytes);
    dirty_.push_back(1);
    if (recordNo >= linkFirst_) links_.push_back(common::GetWord(bytes, linkOffset_));
  } else {
    if (recordNo >= linkFirst_) {
      std::uint16_t& link = links_[recordNo - linkFirst_];
      const std::uint16_t word = common::GetWord(bytes, linkOffset_);
      if (link != word) {
        link = word;
        dirty_[recordNo] = 1;
      }
      common::PutWord(records_[recordNo], linkOffset_, word);
    }
    // Bytes that the file already holds need not go out again.
    if (records_[recordNo] == bytes) {
      if (dirty_[recordNo]) firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
      return;
    }
    records_[recordNo] = bytes;
    dirty_[recordNo] = 1;
  }
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

void ParamFile::PatchByte(std::uint32_t recordNo, int offset, std::uint8_t value) {
  common::RecordBytes& bytes = records_[recordNo];
  if (bytes[static_cast<std::size_t>(offset)] == value) return;
  bytes[static_cast<std::size_t>(offset)] = value;
  dirty_[recordNo] = 1;
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

void ParamFile::PatchWord(std::uint32_t recordNo, int offset, std::uint16_t value) {
  common::RecordBytes& bytes = records_[recordNo];
  if (common::GetWord(bytes, offset) == value) return;
  common::PutWord(bytes, offset, value);
  dirty_[recordNo] = 1;
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

int ParamFile::Flush(std::uint32_t first) {
  std::size_t n = records_.size();
  std::size_t r = std::max<std::size_t>(firstDirty_, first);
  while (r < n && !dirty_[r]) ++r;
  while (r < n) {
    // A run from r to the last changed record that no gap longer than kMergeGap separates.
    std::size_t end = r + 1;
    std::size_t clean = 0;
    for (std::size_t i = end; i < n && clean <= kMergeGap; ++i) {
      if (dirty_[i]) {
        end = i + 1;
        clean = 0;
      } else {
        ++clean;
      }
    }
    // Kept words go into the records' bytes on their way out.
    for (std::size_t i = std::max<std::size_t>(r, linkFirst_); i < end; ++i)
      common::PutWord(records_[i], linkOffset_, links_[i - linkFirst_]);
    int st = file_.WriteRecords(static_cast<std::uint32_t>(r), &records_[r], end - r);
    if (st != platform::kDosOk) {
      if (first <= firstDirty_) firstDirty_ = r;
      return st;
    }
    std::fill(dirty_.begin() + static_cast<std::ptrdiff_t>(r),
              dirty_.begin() + static_cast<std::ptrdiff_t>(end), 0);
    r = end;
    while (r < n && !dirty_[r]) ++r;
  }
  if (first <= firstDirty_) firstDirty_ = SIZE_MAX;
  return platform::kDosOk;
}

int ParamFile::Close() {
  return file_.Close();
}

// ---- Database table and keys ----

int DatabaseNumber(DatabaseTable& table, std::string_view name, bool* refused) {
  if (refused != nullptr) *refused = false;
  std::size_t start = name.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  // The table keeps at most the first kNameRoom characters of a name; a longer name
  // equals none of them.
  constexpr std::size_t kNameRoom = std::remove_cvref_t<decltype(table.Names[1])>::kCapacity;
  const std::string_view rest = name.substr(start);
  std::array<char, kNameRoom> chars;
  const std::size_t n = std::min(rest.size(), kNameRoom);
  std::transform(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n), chars.begin(), Upper);
  const std::string_view upper(chars.data(), n);
  if (rest.size() <= kNameRoom) {
    for (int i = 1; i <= table.Count; ++i) {
      if (table.Names[i].View() == upper) return i;
    }
  }
  if (table.Count >= kMaxDatabases) {
    if (refused != nullptr) *refused = true;
    return 0;
  }
  ++table.Count;
  table.Names[table.Count] = upper;
  return table.Count;
}

std::string SortKey(const common::FieldRecord& record) {
  std::string key = std::to_string(record.DatabaseNo);
  if (key.size() < 5) key.insert(0, 5 - key.size(), ' ');
  std::string_view name = record.VarName.View();
  key.append(name.substr(0, std::min<std::size_t>(record.BaseLength, name.size())));
  return key;
}

ChainKey::ChainKey(std::uint16_t databaseNo, std::string_view baseName) {
  // Bytes 0-1: the number; 2-17: the name, zero-padded; byte 23: the name's length.
  std::array<std::uint8_t, 24> bytes{};
  bytes[0] = static_cast<std::uint8_t>(databaseNo >> 8);
  bytes[1] = static_cast<std::uint8_t>(databaseNo);
  std::size_t n = std::min<std::size_t>(baseName.size(), 16);
  std::copy_n(baseName.begin(), n, bytes.begin() + 2);
  bytes[23] = static_cast<std::uint8_t>(n);
  for (int w = 0; w < 3; ++w) {
    std::uint64_t v;
    std::memcpy(&v, bytes.data() + w * 8, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    words_[w] = v;
  }
}

ChainKey ChainKey::Upper() const {
  // The name's bytes are bytes 2 to 17 of the big-endian layout: the low six bytes of the
  // first word, the second word, the high two bytes of the third. Eight bytes at a time, a
  // byte from 'a' to 'z' loses 0x20.
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::array<std::uint64_t, 3> kName = {0x0000FFFFFFFFFFFFULL, ~0ULL,
                                                  0xFFFF000000000000ULL};
  ChainKey upper = *this;
  for (std::size_t w = 0; w < 3; ++w) {
    const std::uint64_t word = words_[w];
    const std::uint64_t low7 = word & ~kHighs;
    const std::uint64_t atLeastA = low7 + kOnes * (0x80 - 'a');
    const std::uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
    const std::uint64_t small = atLeastA & ~pastZ & ~word & kHighs & kName[w];
    upper.words_[w] = word - (small >> 2);
  }
  return upper;
}

ChainKey::ChainKey(const common::FieldRecord& record)
    : ChainKey(record.DatabaseNo,
               record.VarName.View().substr(
                   0, std::min<std::size_t>(record.BaseLength, record.VarName.size()))) {}

std::string UpperKey(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), Upper);
  return key;
}

// ---- Key index ----

void KeyIndex::Clear() {
  runs_.clear();
  lasts_.clear();
}

std::uint16_t KeyIndex::Insert(const ChainKey& key, std::uint16_t recordNo) {
  if (runs_.empty()) {
    runs_.emplace_back().push_back({key, recordNo});
    lasts_.push_back(key);
    return 0;
  }
  // The first run whose last key is greater takes the new key; past all runs, the last.
  auto runAt = std::upper_bound(lasts_.begin(), lasts_.end(), key);
  std::size_t run =
      runAt == lasts_.end() ? runs_.size() - 1 : static_cast<std::size_t>(runAt - lasts_.begin());
  std::vector<Entry>& entries = runs_[run];
  auto at = std::upper_bound(entries.begin(), entries.end(), key,
                             [](const ChainKey& k, const Entry& e) { return k < e.Key; });
  std::uint16_t before = 0;
  if (at != entries.begin()) {
    before = std::prev(at)->RecordNo;
  } else if (run > 0) {
    before = runs_[run - 1].back().RecordNo;
  }
  entries.insert(at, Entry{key, recordNo});
  if (entries.size() > kRun) {
    // A full run is split in two halves.
    std::vector<Entry> upper(entries.begin() + kRun / 2, entries.end());
    entries.resize(kRun / 2);
    lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(run) + 1, upper.back().Key);
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(run) + 1, std::move(upper));
  }
  lasts_[run] = runs_[run].back().Key;
  return before;
}

// ---- Field chain ----

void FieldChain::Start(ParamFile* file, int screenCount) {
  file_ = file;
  screenCount_ = screenCount;
  head_ = 0;
  databases_ = DatabaseTable{};
  index_.Clear();
  stored_.fill(0);
  fields_.clear();
  file_->KeepLinks(static_cast<std::uint32_t>(screenCount + 1), kNextFieldOffset);
}

bool FieldChain::InsertField(common::FieldRecord& record, std::string_view databaseName,
                             int screen) {
  bool refused = false;
  record.DatabaseNo =
      static_cast<std::uint16_t>(DatabaseNumber(databases_, databaseName, &refused));
  auto r = static_cast<std::uint16_t>(file_->RecordCount());
  // The index holds the chain's keys in chain order; a new key goes after its equals.
  std::uint16_t p = index_.Insert(ChainKey(record), r);
  if (p == 0) {
    record.NextField = head_;
    head_ = r;
  } else {
    record.NextField = file_->Link(p);
    file_->SetLink(p, r);
  }
  file_->Write(r, record.Encode());
  ++stored_[screen];
  fields_.push_back({static_cast<std::uint8_t>(screen), record.GroupStart,
                     record.BaseLength < record.VarName.size()});
  return !refused;
}

int FieldChain::ScreenOfRecord(std::uint32_t r) const {
  std::uint32_t first = static_cast<std::uint32_t>(screenCount_ + 1);
  if (r < first || r - first >= fields_.size()) return 0;  // not a FieldRecord of this run
  return fields_[r - first].Screen;
}

void FieldChain::MarkGroups() {
  std::array<std::uint8_t, kMaxScreens + 1> distinct{};
  std::array<std::uint8_t, kMaxScreens + 1> subscript{};
  // The index holds the chain's keys in chain order: the walk reads no record, and only
  // a record whose GroupStart changes is touched.
  const std::uint32_t first = static_cast<std::uint32_t>(screenCount_ + 1);
  ChainKey previous(0, "");
  index_.ForEach([&](const ChainKey& key, std::uint16_t r) {
    const Stored& stored = fields_[r - first];
    ChainKey upper = key.Upper();
    const std::uint8_t starts = upper == previous ? 0 : 1;
    if (starts) distinct[stored.Screen] = 1;
    if (stored.GroupStart != starts) file_->PatchByte(r, kGroupStartOffset, starts);
    if (stored.Subscripted) subscript[stored.Screen] = 1;
    previous = upper;
  });
  for (int i = 1; i <= screenCount_; ++i) {
    common::ScreenRecord screen = common::ScreenRecord::Decode(file_->Read(i));
    screen.Flags[18] = distinct[i];
    screen.Flags[20] = subscript[i];
    file_->Write(i, screen.Encode());
  }
}

}  // namespace scrscan
