#include "scrscan/field_chain.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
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
  count_ = 0;
  records_.reset();
  room_ = 0;
  dirty_.clear();
  firstDirty_ = SIZE_MAX;
  linkFirst_ = UINT32_MAX;
  links_.clear();
  return file_.Create(hostPath);
}

void ParamFile::KeepLinks(std::uint32_t first, int offset) {
  linkFirst_ = first;
  linkOffset_ = offset;
  links_.assign(room_ > first ? room_ - first : 0, 0);
  for (std::size_t r = first; r < count_; ++r)
    links_[r - first] = common::GetWord(records_[r], offset);
}

void ParamFile::Grow(std::size_t records) {
  auto* const bigger =
      static_cast<common::RecordBytes*>(std::calloc(records, sizeof(common::RecordBytes)));
  if (bigger == nullptr) throw std::bad_alloc();
  if (count_ > 0) std::memcpy(bigger, records_.get(), count_ * sizeof(common::RecordBytes));
  records_.reset(bigger);
  room_ = records;
  dirty_.resize(records);
  if (records > linkFirst_) links_.resize(records - linkFirst_);
}

void ParamFile::Write(std::uint32_t recordNo, const common::RecordBytes& bytes) {
  if (recordNo == count_) {
    if (recordNo == room_) Grow(2 * room_ + 1);
    ++count_;
    records_[recordNo] = bytes;
    dirty_[recordNo] = kChanged;
    if (recordNo >= linkFirst_) links_[recordNo - linkFirst_] = common::GetWord(bytes, linkOffset_);
  } else {
    if (recordNo >= linkFirst_) {
      std::uint16_t& link = links_[recordNo - linkFirst_];
      const std::uint16_t word = common::GetWord(bytes, linkOffset_);
      if (link != word) {
        link = word;
        dirty_[recordNo] = kChanged;
      }
      common::PutWord(records_[recordNo], linkOffset_, word);
    }
    // Bytes that the file already holds need not go out again.
    if (records_[recordNo] == bytes) {
      if (dirty_[recordNo]) firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
      return;
    }
    records_[recordNo] = bytes;
    dirty_[recordNo] = kChanged;
  }
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

void ParamFile::PatchByte(std::uint32_t recordNo, int offset, std::uint8_t value) {
  common::RecordBytes& bytes = records_[recordNo];
  if (bytes[static_cast<std::size_t>(offset)] == value) return;
  bytes[static_cast<std::size_t>(offset)] = value;
  dirty_[recordNo] = kChanged;
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

void ParamFile::PatchWord(std::uint32_t recordNo, int offset, std::uint16_t value) {
  common::RecordBytes& bytes = records_[recordNo];
  if (common::GetWord(bytes, offset) == value) return;
  common::PutWord(bytes, offset, value);
  dirty_[recordNo] = kChanged;
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

void ParamFile::LinkInOrder(std::uint32_t first, const std::uint16_t* order, std::size_t n) {
  // Every link is stored, and a record marked where its link changed, without a branch;
  // a flush looks for changed records from the first of them on.
  std::uint16_t* const links = links_.data() + (first - linkFirst_);
  Mark* const dirty = dirty_.data() + first;
  const auto link = [&](std::uint16_t at, std::uint16_t next) {
    dirty[at] = static_cast<Mark>(dirty[at] | (links[at] != next));
    links[at] = next;
  };
#pragma GCC unroll 4
  for (std::size_t i = 0; i + 1 < n; ++i)
    link(order[i], static_cast<std::uint16_t>(first + order[i + 1]));
  link(order[n - 1], 0);
  firstDirty_ = std::min<std::size_t>(firstDirty_, first);
}

namespace {

// The first mark from `at` on (before n) that is `wanted`, or n (also for `at` past n):
// eight marks at a time, since changed records come in long runs and so do clean ones.
template <typename Mark>
std::size_t FindMark(const Mark* marks, std::size_t at, std::size_t n, Mark wanted) {
  static_assert(sizeof(Mark) == 1);
  if (at >= n) return n;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t pattern = kOnes * static_cast<std::uint8_t>(wanted);
  for (; n - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, marks + at, 8);
    // A zero byte of word ^ pattern is a wanted mark; its lowest high bit is the first.
    const std::uint64_t x = word ^ pattern;
    if (const std::uint64_t zero = (x - kOnes) & ~x & kOnes * 0x80) {
      if constexpr (std::endian::native == std::endian::little)
        return at + static_cast<std::size_t>(std::countr_zero(zero) >> 3);
      break;  // the bytewise loop finds it
    }
  }
  while (at < n && marks[at] != wanted) ++at;
  return at;
}

}  // namespace

int ParamFile::Flush(std::uint32_t first) {
  const std::size_t n = count_;
  const Mark* const dirty = dirty_.data();
  std::size_t r = FindMark(dirty, std::max<std::size_t>(firstDirty_, first), n, kChanged);
  while (r < n) {
    // A run from r to the last changed record that no gap longer than kMergeGap separates.
    std::size_t end = FindMark(dirty, r + 1, n, kClean);
    for (;;) {
      const std::size_t next = FindMark(dirty, end, n, kChanged);
      if (next == n || next - end > kMergeGap) break;
      end = FindMark(dirty, next + 1, n, kClean);
    }
    // Kept words go into the records' bytes on their way out; what the loop needs is
    // held in locals, which its byte stores cannot change.
    common::RecordBytes* const records = records_.get();
    const std::uint16_t* const links = links_.data();
    const std::size_t linkFirst = linkFirst_;
    const auto offset = static_cast<std::size_t>(linkOffset_);
    for (std::size_t i = std::max<std::size_t>(r, linkFirst); i < end; ++i) {
      if constexpr (std::endian::native == std::endian::little)
        std::memcpy(records[i].data() + offset, &links[i - linkFirst], 2);  // one store
      else
        common::PutWord(records[i], linkOffset_, links[i - linkFirst]);
    }
    int st = file_.WriteRecords(static_cast<std::uint32_t>(r), &records_[r], end - r);
    if (st != platform::kDosOk) {
      if (first <= firstDirty_) firstDirty_ = r;
      return st;
    }
    std::fill(dirty_.begin() + static_cast<std::ptrdiff_t>(r),
              dirty_.begin() + static_cast<std::ptrdiff_t>(end), kClean);
    r = FindMark(dirty, end, n, kChanged);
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

std::uint64_t ChainKey::UpperWord(std::size_t w) const {
  // Eight bytes at a time, a byte of the name from 'a' to 'z' loses 0x20.
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::array<std::uint64_t, 3> kName = {LayoutMask(0, kNameAt, kNameBytes),
                                                  LayoutMask(1, kNameAt, kNameBytes),
                                                  LayoutMask(2, kNameAt, kNameBytes)};
  const std::uint64_t word = words_[w];
  const std::uint64_t low7 = word & ~kHighs;
  const std::uint64_t atLeastA = low7 + kOnes * (0x80 - 'a');
  const std::uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
  const std::uint64_t small = atLeastA & ~pastZ & ~word & kHighs & kName[w];
  return word - (small >> 2);
}

bool ChainKey::UpperEqual(const ChainKey& other) const {
  return Upper() == other.Upper();
}

ChainKey ChainKey::Upper() const {
  ChainKey upper;
  for (std::size_t w = 0; w < 3; ++w) upper.words_[w] = UpperWord(w);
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
  // Each key's first word cut to a number of kSortedBits with its record in the low 16
  // bits: the bits that all first words share dropped from the top, the next kSortedBits
  // kept. Sorted as numbers eleven bits at a time from the lowest (stable, so that equal
  // numbers stay in writing order), skipping the digits that all share, they order the
  // keys by those bits; keys equal in them are put in order by their whole key after.
  constexpr int kRecordBits = 16;
  constexpr int kDigitBits = 11;
  constexpr int kDigits = 2;
  constexpr int kSortedBits = kDigitBits * kDigits;
  constexpr std::uint64_t kDigitMask = (1u << kDigitBits) - 1;
  constexpr std::size_t kShortRun = 16;
  std::uint64_t differ = 0;
  for (const ChainKey& key : keys_) differ |= key.Lead() ^ keys_.front().Lead();
  const int shared = differ == 0 ? 0 : std::countl_zero(differ);
  std::uint64_t* in = packed_.For(n);
  std::uint64_t* out = scratch_.For(n);
  std::vector<std::uint16_t>& counts = counts_;
  counts.assign(kDigits << kDigitBits, 0);
  // The loops over every key and every count are unrolled: their own counting and branch
  // are a good part of what each step costs.
#pragma GCC unroll 4
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t v = (keys_[i].Lead() << shared) >> (64 - kSortedBits) << kRecordBits | i;
    in[i] = v;
    for (int d = 0; d < kDigits; ++d)
      ++counts[(static_cast<std::size_t>(d) << kDigitBits) +
               (v >> (kRecordBits + kDigitBits * d) & kDigitMask)];
  }
  for (int d = 0; d < kDigits; ++d) {
    std::uint16_t* const at = counts.data() + (static_cast<std::size_t>(d) << kDigitBits);
    if (std::find(at, at + (1u << kDigitBits), n) != at + (1u << kDigitBits)) continue;
    std::uint16_t sum = 0;
#pragma GCC unroll 4
    for (std::size_t c = 0; c < (1u << kDigitBits); ++c)
      sum = static_cast<std::uint16_t>(sum + std::exchange(at[c], sum));
    const int shift = kRecordBits + kDigitBits * d;
#pragma GCC unroll 4
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t v = in[i];
      out[at[v >> shift & kDigitMask]++] = v;
    }
    std::swap(in, out);
  }
  std::uint16_t* const order = order_.For(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint16_t>(in[i]);
  // Runs equal in the bits sorted by, by the whole key, stable again; most numbers differ
  // from the one before them, which is all that is looked at for them.
  for (std::size_t i = 1; i < n; ++i) {
    if ((in[i] ^ in[i - 1]) >> kRecordBits != 0) continue;
    const std::size_t start = i - 1;
    while (i + 1 < n && (in[i + 1] ^ in[start]) >> kRecordBits == 0) ++i;
    const auto less = [this](std::uint16_t a, std::uint16_t b) { return keys_[a] < keys_[b]; };
    if (i - start < kShortRun) {
      // Most such runs are two or three long: put in by moving, which allocates nothing.
      for (std::size_t j = start + 1; j <= i; ++j) {
        const std::uint16_t record = order[j];
        std::size_t k = j;
        for (; k > start && less(record, order[k - 1]); --k) order[k] = order[k - 1];
        order[k] = record;
      }
    } else {
      std::stable_sort(order + start, order + i + 1, less);
    }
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

std::uint16_t FieldChain::NumberSlowly(std::string_view name, std::uint64_t bytes, bool& refused) {
  bool no = false;
  const auto number = static_cast<std::uint16_t>(DatabaseNumber(databases_, name, &no));
  refused = no;
  if (name.size() <= 8)
    known_[Slot(bytes, name.size())] =
        Known{bytes, static_cast<std::uint8_t>(name.size()), no, number};
  return number;
}

void FieldChain::Settle() {
  if (!order_.Sort()) return;
  head_ = order_.At(0);
  file_->LinkInOrder(order_.First(), order_.Sorted(), order_.Size());
}

void FieldChain::MarkGroups() {
  Settle();
  // The chain's keys in chain order: the walk reads no record, and only a record whose
  // GroupStart changes (every one is written as 1) is touched. What each screen has is
  // gathered as bits in registers, and all the walk uses is held in locals, which the
  // stores of a patch cannot change.
  static_assert(kMaxScreens < 64);
  std::uint64_t distinct = 0;   // bit s: screen s has a record that starts a group
  std::uint64_t subscript = 0;  // bit s: screen s has a subscripted name
  const ChainKey none(0, "");
  const ChainKey* previous = &none;
  const ChainKey* const keys = order_.Keys();
  const std::uint16_t* const sorted = order_.Sorted();
  const Stored* const fields = fields_.data();
  const std::uint16_t first = order_.First();
  ParamFile* const file = file_;
  const std::size_t n = order_.Size();
#pragma GCC unroll 4
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = sorted != nullptr ? sorted[i] : i;
    const Stored stored = fields[at];
    const ChainKey& key = keys[at];
    if (!key.SameUpper(*previous))
      distinct |= std::uint64_t{1} << stored.Screen;
    else
      file->PatchByte(static_cast<std::uint32_t>(first + at), FieldRecord::kGroupStartAt, 0);
    subscript |= std::uint64_t{stored.Subscripted} << stored.Screen;
    previous = &key;
  }
  for (int i = 1; i <= screenCount_; ++i) {
    common::ScreenRecord screen = common::ScreenRecord::Decode(file_->Read(i));
    screen.Flags[18] = static_cast<std::uint8_t>(distinct >> i & 1);
    screen.Flags[20] = static_cast<std::uint8_t>(subscript >> i & 1);
    file_->Write(i, screen.Encode());
  }
}

}  // namespace scrscan
