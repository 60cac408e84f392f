// The screen parameter file as the scanner writes it, the database table, and the field
// chain: every FieldRecord linked in SortKey order, grouped by the second pass.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/short_string.h"
#include "common/table.h"
#include "platform/dos_file.h"

namespace scrscan {

inline constexpr int kMaxScreens = 36;
inline constexpr int kMaxDatabases = 128;

// The screen parameter file, kept as an image of all its records. Nothing else reads the
// file during a run, so reads come from the image; writes change the image and reach the
// file on Flush, in record order and merged into few write requests.
class ParamFile {
 public:
  // Creates (empties) the file and the image.
  int Create(const std::string& hostPath);
  // Makes room for this many records, so that appending them moves nothing.
  void Reserve(std::size_t records) {
    if (records > room_) Grow(records);
  }
  std::uint32_t RecordCount() const { return count_; }
  // recordNo < RecordCount().
  const common::RecordBytes& Read(std::uint32_t recordNo) const { return records_[recordNo]; }
  // recordNo <= RecordCount(); writing at RecordCount() appends.
  void Write(std::uint32_t recordNo, const common::RecordBytes& bytes);
  // Appends a record of zero bytes (a kept word of 0) and returns it, to be filled in
  // before the next call of any other member.
  common::RecordBytes& Append() {
    const std::uint32_t r = count_;
    if (r == room_) Grow(2 * room_ + 1);
    ++count_;
    dirty_[r] = kChanged;
    firstDirty_ = std::min<std::size_t>(firstDirty_, r);
    return records_[r];  // zero, as is every record past the count, and its kept word
  }
  // Changes one byte or one word of a record (recordNo < RecordCount()).
  void PatchByte(std::uint32_t recordNo, int offset, std::uint8_t value);
  void PatchWord(std::uint32_t recordNo, int offset, std::uint16_t value);
  // Keeps the word at `offset` of every record from `first` on in a flat table instead of
  // the image: a record's word is put into its bytes only when the record is written, so
  // that changing it touches two bytes of the table, not the record. Read() shows such a
  // word as last written. Records written after this call take their word from their bytes.
  void KeepLinks(std::uint32_t first, int offset);
  std::uint16_t Link(std::uint32_t recordNo) const { return links_[recordNo - linkFirst_]; }
  void SetLink(std::uint32_t recordNo, std::uint16_t value) {
    std::uint16_t& link = links_[recordNo - linkFirst_];
    if (link == value) return;
    link = value;
    dirty_[recordNo] = kChanged;
    firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
  }
  // Links records first + order[0], first + order[1], ... in that order, the last to 0
  // (n > 0; the records' words kept, from KeepLinks' first on).
  void LinkInOrder(std::uint32_t first, const std::uint16_t* order, std::size_t n);
  // Writes every record from `first` on that changed since it was last written, in
  // record order; records that could not be written stay pending. Returns the DOS status
  // of the first failure.
  int Flush(std::uint32_t first = 0);
  int Close();
  // errno of the file's last failure.
  int SysError() const { return file_.SysError(); }

 private:
  // Makes the room for records at least `records`, the new room zero.
  void Grow(std::size_t records);

  platform::RecordFile file_;
  std::uint32_t count_ = 0;  // the records in the file
  // The image, with room for room_ records. Its memory comes zeroed from the allocator,
  // which for a large block means fresh pages that no instruction needs to clear.
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<common::RecordBytes[], Free> records_;
  std::size_t room_ = 0;
  // Whether each record changed since it was last written. Not a byte type, whose stores
  // the compiler must take to change any memory, so that marking a record lets it keep
  // what it loaded in registers.
  enum Mark : std::uint8_t { kClean, kChanged };
  std::vector<Mark> dirty_;
  std::size_t firstDirty_ = SIZE_MAX;  // no changed record lies before it
  std::uint32_t linkFirst_ = UINT32_MAX;
  int linkOffset_ = 0;
  std::vector<std::uint16_t> links_;  // the kept words of records linkFirst_ on, room too
};

// Database names, upper case, numbered from 1 in the order they first occur.
struct DatabaseTable {
  common::Table<common::ShortString<8>, kMaxDatabases> Names;
  int Count = 0;
};

// Number of the database that a field block names (its line 13): 0 for a blank name.
// A new name is appended while the table has room; when it is full the result is 0 and
// *refused is set.
int DatabaseNumber(DatabaseTable& table, std::string_view name, bool* refused = nullptr);

// The chain's order, stated once: DatabaseNo right-aligned in five characters, then the
// base name, compared as bytes.
std::string SortKey(const common::FieldRecord& record);
// "a".."z" as "A".."Z", every other byte unchanged: two keys whose upper-case forms are
// equal belong to one group.
std::string UpperKey(std::string key);

// SortKey's order without building its text, packed big-endian into three words: the
// number in two bytes (a number right-aligned with leading blanks compares as the number
// does), the base name's bytes zero-padded, and its length last, so that a name that
// begins a longer one comes first. Checked against SortKey by the chain's tests.
class ChainKey {
 public:
  static constexpr std::size_t kNameBytes = 16;

  ChainKey() = default;
  ChainKey(std::uint16_t databaseNo, std::string_view baseName);
  explicit ChainKey(const common::FieldRecord& record);
  // From the kNameBytes bytes at name, of which the first `length` are the base name.
  static ChainKey FromPadded(std::uint16_t databaseNo, const std::uint8_t* name,
                             std::size_t length) {
    std::uint64_t high = LoadBigEndian(name) & KeepFirst(length);
    std::uint64_t low = LoadBigEndian(name + 8) & KeepFirst(length < 8 ? 0 : length - 8);
    ChainKey key;
    key.words_[0] = std::uint64_t{databaseNo} << 48 | high >> 16;
    key.words_[1] = high << 48 | low >> 16;
    key.words_[2] = low << 48 | length;
    return key;
  }
  friend bool operator<(const ChainKey& a, const ChainKey& b) {
    if (a.words_[0] != b.words_[0]) return a.words_[0] < b.words_[0];
    if (a.words_[1] != b.words_[1]) return a.words_[1] < b.words_[1];
    return a.words_[2] < b.words_[2];
  }
  friend bool operator==(const ChainKey&, const ChainKey&) = default;
  // The first of the three words, which orders most pairs alone.
  std::uint64_t Lead() const { return words_[0]; }
  // The key of the same number and the name with "a".."z" as "A".."Z".
  ChainKey Upper() const;
  // Whether Upper() of both keys is the same: keys whose first words differ in more than
  // the bit that tells a small letter from a capital differ, told without Upper().
  bool SameUpper(const ChainKey& other) const {
    constexpr std::uint64_t kCaseBits = 0x0000202020202020ULL;  // the name's bytes in word 0
    if (((words_[0] ^ other.words_[0]) & ~kCaseBits) != 0) return false;
    return UpperEqual(other);
  }
  // Word w (0 to 2) of Upper().
  std::uint64_t UpperWord(std::size_t w) const;
  // Upper() == other.Upper(): out of line, to keep the loops that seldom need it small.
  [[gnu::noinline]] bool UpperEqual(const ChainKey& other) const;

 private:
  // The layout's bytes: 0-1 the number, 2-17 the name, 23 the name's length.
  static constexpr std::size_t kNameAt = 2;
  static std::uint64_t LoadBigEndian(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
  }
  // The first n (at most 8, more counts as 8) bytes of a big-endian word.
  static std::uint64_t KeepFirst(std::size_t n) { return n >= 8 ? ~0ULL : ~(~0ULL >> (8 * n)); }

  std::array<std::uint64_t, 3> words_{};
};

// The field chain's order: record numbers sorted by their keys, equal keys in writing
// order. While keys come in order each record simply goes last; once one comes out of
// order, the whole order is sorted in one pass when it is next needed.
class ChainOrder {
 public:
  // Starts empty over records first, first + 1, ... (first at least 1).
  void Clear(std::uint16_t first);
  // Adds the key of the next record (first, then first + 1, ...). Returns true when the
  // records are still in chain order as written, this one last.
  bool Add(const ChainKey& key) {
    inOrder_ = inOrder_ && (keys_.empty() || !(key < keys_.back()));
    sorted_ = false;
    keys_.push_back(key);
    return inOrder_;
  }
  // Puts the order right after keys came out of order; returns whether it changed.
  bool Sort();
  std::size_t Size() const { return keys_.size(); }
  // The record at place i of the chain (after Sort).
  std::uint16_t At(std::size_t i) const {
    return static_cast<std::uint16_t>(first_ + (inOrder_ ? i : order_[i]));
  }
  // The records less the first, in chain order (after Sort); nullptr while the keys came
  // in order, which is the order of the records.
  const std::uint16_t* Sorted() const { return inOrder_ ? nullptr : order_.Data.get(); }
  // The keys by record, less the first.
  const ChainKey* Keys() const { return keys_.data(); }
  std::uint16_t First() const { return first_; }

 private:
  std::uint16_t first_ = 0;
  std::vector<ChainKey> keys_;  // by record number, from first_
  bool inOrder_ = true;         // every key came in order
  bool sorted_ = false;         // order_ is the order of keys_
  // Room for n values that are all written before they are read: not cleared when made.
  template <typename T>
  struct Room {
    std::unique_ptr<T[]> Data;
    std::size_t Size = 0;
    T* For(std::size_t n) {
      if (n > Size) Data = std::make_unique_for_overwrite<T[]>(n), Size = n;
      return Data.get();
    }
    T& operator[](std::size_t i) const { return Data[i]; }
  };
  Room<std::uint16_t> order_;             // records, less first_, in chain order
  Room<std::uint64_t> packed_, scratch_;  // the numbers Sort sorts
  // Sort's counts of each digit's values: at most the number of keys, which as 16-bit
  // record numbers from a first of at least 1 are fewer than 65536.
  std::vector<std::uint16_t> counts_;
};

class FieldChain {
 public:
  // Starts an empty chain over file, whose records 1..screenCount are the screens.
  void Start(ParamFile* file, int screenCount);

  // Stores a field: record is a FieldRecord of the given screen just appended to the file
  // (ParamFile::Append) and filled in but for GroupStart and DatabaseNo, which this sets,
  // and NextField, which the chain keeps. Its database is numbered, and the record goes
  // on the chain after the last record whose key is not greater: linked at once while
  // the keys come in order, else when the chain is settled. Returns false when the
  // database name could not be numbered (the table is full).
  bool InsertField(common::RecordBytes& record, std::string_view databaseName, int screen) {
    using common::FieldRecord;
    bool refused = false;
    const std::uint16_t number = Number(databaseName, refused);
    record[FieldRecord::kGroupStartAt] = 1;  // until the second pass finds it in a group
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

  // Links the fields that could not be linked as they came. After it, the file's image
  // holds the whole chain over every record stored.
  void Settle();

  // Second pass: GroupStart of every record on the chain, then Flags[18] (the screen has
  // a record starting a group) and Flags[20] (the screen has a subscripted name).
  void MarkGroups();

  // The first record of the chain (the chain settled first).
  std::uint16_t Head() {
    Settle();
    return head_;
  }
  const DatabaseTable& Databases() const { return databases_; }

 private:
  // The number of a database name, as DatabaseNumber gives it. A name maps to the same
  // number (or refusal) every time: once numbered it keeps its number, and a table that
  // refused a name is full for good; so names of up to eight bytes met before are found
  // by a hash of their bytes.
  std::uint16_t Number(std::string_view name, bool& refused) {
    const std::size_t n = name.size();
    if (n == 0) {
      refused = false;
      return 0;
    }
    const std::uint64_t bytes = NameWord(name);
    const Known& known = known_[Slot(bytes, n)];
    if (known.Length == n && known.Bytes == bytes) {
      refused = known.Refused;
      return known.Number;
    }
    return NumberSlowly(name, bytes, refused);
  }
  std::uint16_t NumberSlowly(std::string_view name, std::uint64_t bytes, bool& refused);
  // The bytes of a name of up to eight bytes as one word: of four to eight bytes the first
  // and the last four (which overlap the same way for every name of one length), of fewer
  // each byte. Of a longer name, the word of its first eight.
  static std::uint64_t NameWord(std::string_view name) {
    const std::size_t n = std::min<std::size_t>(name.size(), 8);
    if (n >= 4) {
      std::uint32_t first, last;
      std::memcpy(&first, name.data(), 4);
      std::memcpy(&last, name.data() + n - 4, 4);
      return std::uint64_t{first} | std::uint64_t{last} << 32;
    }
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < n; ++i)
      bytes |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return bytes;
  }
  static std::size_t Slot(std::uint64_t bytes, std::size_t n) {
    return ((bytes ^ n) * 0x9E3779B97F4A7C15ULL) >> 58;
  }

  ParamFile* file_ = nullptr;
  int screenCount_ = 0;
  std::uint16_t head_ = 0;
  std::uint16_t last_ = 0;  // the last record stored
  DatabaseTable databases_;
  // Names met before and their numbers, by a hash of the name's bytes.
  struct Known {
    std::uint64_t Bytes = 0;
    std::uint8_t Length = 0xFF;  // no entry
    bool Refused = false;
    std::uint16_t Number = 0;
  };
  std::array<Known, 64> known_{};
  ChainOrder order_;
  // What the second pass needs of each FieldRecord, in record order, so that it need not
  // read the records themselves.
  struct Stored {
    std::uint8_t Screen;
    bool Subscripted;  // BaseLength is less than the name's length
  };
  std::vector<Stored> fields_;
};

}  // namespace scrscan
