#include "scrscan/field_chain.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace scrscan {
namespace {

// Clean records between two changed ones are written along with them when the gap is
// this short: one larger request costs less than two small ones.
constexpr std::size_t kMergeGap = 8;

using common::FieldRecord;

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

std::string UpperKey(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), Upper);
  return key;
}

ChainKey::ChainKey(std::uint16_t databaseNo, std::string_view baseName) {
  std::array<std::uint8_t, kNameBytes> padded{};
  const std::size_t n = std::min(baseName.size(), kNameBytes);
  std::copy_n(baseName.begin(), n, padded.begin());
  *this = FromPadded(databaseNo, padded.data(), n);
}

ChainKey::ChainKey(const common::FieldRecord& record)
    : ChainKey(record.DatabaseNo,
               record.VarName.View().substr(
                   0, std::min<std::size_t>(record.BaseLength, record.VarName.size()))) {}

namespace {

// The bytes of word w that hold layout bytes [from, from + count), as a mask.
constexpr std::uint64_t LayoutMask(std::size_t w, std::size_t from, std::size_t count) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t at = 8 * w + i;
    if (at >= from && at < from + count) mask |= std::uint64_t{0xFF} << (56 - 8 * i);
  }
  return mask;
}

}  // namespace

ChainKey ChainKey::Upper() const {
  // Eight bytes at a time, a byte of the name from 'a' to 'z' loses 0x20.
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::array<std::uint64_t, 3> kName = {LayoutMask(0, kNameAt, kNameBytes),
                                                  LayoutMask(1, kNameAt, kNameBytes),
                                                  LayoutMask(2, kNameAt, kNameBytes)};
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

// ---- Chain order ----

void ChainOrder::Clear(std::uint16_t first) {
  first_ = first;
  keys_.clear();
  keys_.reserve(kMaxScreens * 255);
  inOrder_ = true;
  sorted_ = false;
}

bool ChainOrder::Sort() {
  if (inOrder_ || sorted_) return false;
  sorted_ = true;
  const std::size_t n = keys_.size();
  order_.resize(n);
  scratch_.resize(n);
  for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint16_t>(i);
  // By the keys' first words, a byte at a time from the lowest (a stable sort, so equal
  // words stay in writing order), skipping the bytes that all keys share.
  std::array<std::array<std::uint32_t, 256>, 8> counts{};
  for (const ChainKey& key : keys_) {
    const std::uint64_t lead = key.Lead();
    for (std::size_t d = 0; d < 8; ++d) ++counts[d][lead >> (8 * d) & 0xFF];
  }
  for (std::size_t d = 0; d < 8; ++d) {
    std::array<std::uint32_t, 256>& at = counts[d];
    if (std::find(at.begin(), at.end(), n) != at.end()) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : at) sum += std::exchange(c, sum);
    for (std::uint16_t i : order_) scratch_[at[keys_[i].Lead() >> (8 * d) & 0xFF]++] = i;
    order_.swap(scratch_);
  }
  // Runs of equal first words by the whole key, stable again.
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i + 1;
    while (end < n && keys_[order_[end]].Lead() == keys_[order_[i]].Lead()) ++end;
    if (end - i > 1) {
      std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(i),
                       order_.begin() + static_cast<std::ptrdiff_t>(end),
                       [this](std::uint16_t a, std::uint16_t b) { return keys_[a] < keys_[b]; });
    }
    i = end;
  }
  return true;
}

// ---- Field chain ----

void FieldChain::Start(ParamFile* file, int screenCount) {
  file_ = file;
  screenCount_ = screenCount;
  head_ = last_ = 0;
  databases_ = DatabaseTable{};
  known_.fill(Known{});
  const auto first = static_cast<std::uint16_t>(screenCount + 1);
  order_.Clear(first);
  fields_.clear();
  fields_.reserve(kMaxScreens * 255);
  file_->KeepLinks(first, FieldRecord::kNextFieldAt);
}

int FieldChain::Number(std::string_view name, bool& refused) {
  // A name maps to the same number (or refusal) every time: once numbered it keeps its
  // number, and a table that refused a name is full for good.
  if (name.empty()) {
    refused = false;
    return 0;
  }
  // The name's bytes as one word: of four to eight bytes the first and the last four
  // (which overlap the same way for every name of one length), of fewer each byte.
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  std::uint64_t bytes = 0;
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, name.data(), 4);
    std::memcpy(&last, name.data() + n - 4, 4);
    bytes = std::uint64_t{first} | std::uint64_t{last} << 32;
  } else {
    for (std::size_t i = 0; i < n; ++i)
      bytes |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  Known& known = known_[((bytes ^ n) * 0x9E3779B97F4A7C15ULL) >> 58];
  if (known.Length != n || known.Bytes != bytes || name.size() > 8) {
    bool no = false;
    const int number = DatabaseNumber(databases_, name, &no);
    if (name.size() > 8) {
      refused = no;
      return number;
    }
    known = Known{bytes, static_cast<std::uint8_t>(n), no, static_cast<std::uint16_t>(number)};
  }
  refused = known.Refused;
  return known.Number;
}

bool FieldChain::InsertField(common::RecordBytes& record, std::string_view databaseName,
                             int screen) {
  bool refused = false;
  record[FieldRecord::kGroupStartAt] = 1;  // until the second pass finds it in a group
  const auto number = static_cast<std::uint16_t>(Number(databaseName, refused));
  common::PutWord(record, FieldRecord::kDatabaseNoAt, number);
  const std::size_t nameLength = record[FieldRecord::kVarNameAt];
  const std::size_t baseLength = record[FieldRecord::kBaseLengthAt];
  const auto r = static_cast<std::uint16_t>(file_->RecordCount() - 1);
  if (order_.Add(ChainKey::FromPadded(number, record.data() + FieldRecord::kVarNameAt + 1,
                                      std::min(baseLength, nameLength)))) {
    // Last on the chain: linked after the record before it.
    if (order_.Size() == 1)
      head_ = r;
    else
      file_->SetLink(last_, r);
  }
  last_ = r;
  fields_.push_back({static_cast<std::uint8_t>(screen), baseLength < nameLength});
  return !refused;
}

void FieldChain::Settle() {
  if (!order_.Sort()) return;
  const std::size_t n = order_.Size();
  head_ = order_.At(0);
  for (std::size_t i = 0; i < n; ++i)
    file_->SetLink(order_.At(i), i + 1 < n ? order_.At(i + 1) : std::uint16_t{0});
}

void FieldChain::MarkGroups() {
  Settle();
  std::array<std::uint8_t, kMaxScreens + 1> distinct{};
  std::array<std::uint8_t, kMaxScreens + 1> subscript{};
  // The chain's keys in chain order: the walk reads no record, and only a record whose
  // GroupStart changes (every one is written as 1) is touched.
  const std::uint32_t first = static_cast<std::uint32_t>(screenCount_ + 1);
  ChainKey previous(0, "");
  for (std::size_t i = 0; i < order_.Size(); ++i) {
    const std::uint16_t r = order_.At(i);
    const Stored& stored = fields_[r - first];
    const ChainKey upper = order_.KeyOf(r).Upper();
    const bool starts = !(upper == previous);
    if (starts)
      distinct[stored.Screen] = 1;
    else
      file_->PatchByte(r, FieldRecord::kGroupStartAt, 0);
    if (stored.Subscripted) subscript[stored.Screen] = 1;
    previous = upper;
  }
  for (int i = 1; i <= screenCount_; ++i) {
    common::ScreenRecord screen = common::ScreenRecord::Decode(file_->Read(i));
    screen.Flags[18] = distinct[i];
    screen.Flags[20] = subscript[i];
    file_->Write(i, screen.Encode());
  }
}

}  // namespace scrscan
