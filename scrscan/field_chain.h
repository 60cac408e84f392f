// The screen parameter file as the scanner writes it, the database table, and the field
// chain: every FieldRecord linked in SortKey order, grouped by the second pass.
#pragma once

#include <array>
#include <cstdint>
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
  void Reserve(std::size_t records) { records_.reserve(records), dirty_.reserve(records); }
  std::uint32_t RecordCount() const { return static_cast<std::uint32_t>(records_.size()); }
  // recordNo < RecordCount().
  const common::RecordBytes& Read(std::uint32_t recordNo) const { return records_[recordNo]; }
  // recordNo <= RecordCount(); writing at RecordCount() appends.
  void Write(std::uint32_t recordNo, const common::RecordBytes& bytes);
  // Changes one byte or one word of a record (recordNo < RecordCount()).
  void PatchByte(std::uint32_t recordNo, int offset, std::uint8_t value);
  void PatchWord(std::uint32_t recordNo, int offset, std::uint16_t value);
  // Keeps the word at `offset` of every record from `first` on in a flat table instead of
  // the image: a record's word is put into its bytes only when the record is written, so
  // that changing it touches two bytes of the table, not the record. Read() shows such a
  // word as last written. Records written after this call take their word from their bytes.
  void KeepLinks(std::uint32_t first, int offset);
  std::uint16_t Link(std::uint32_t recordNo) const { return links_[recordNo - linkFirst_]; }
  void SetLink(std::uint32_t recordNo, std::uint16_t value);
  // Writes every record from `first` on that changed since it was last written, in
  // record order; records that could not be written stay pending. Returns the DOS status
  // of the first failure.
  int Flush(std::uint32_t first = 0);
  int Close();
  // errno of the file's last failure.
  int SysError() const { return file_.SysError(); }

 private:
  platform::RecordFile file_;
  std::vector<common::RecordBytes> records_;
  std::vector<std::uint8_t> dirty_;
  std::size_t firstDirty_ = SIZE_MAX;  // no changed record lies before it
  std::uint32_t linkFirst_ = UINT32_MAX;
  int linkOffset_ = 0;
  std::vector<std::uint16_t> links_;  // the kept words of records linkFirst_ on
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

// DatabaseNo right-aligned in five characters, then the base name.
std::string SortKey(const common::FieldRecord& record);
// "a".."z" as "A".."Z", every other byte unchanged.
std::string UpperKey(std::string key);

// SortKey's order without building its text. A number right-aligned with leading blanks
// compares as the number does; the base name's bytes follow, big-endian, zero-padded,
// with its length last, so that a name that begins a longer one comes first.
class ChainKey {
 public:
  ChainKey() = default;
  ChainKey(std::uint16_t databaseNo, std::string_view baseName);
  explicit ChainKey(const common::FieldRecord& record);
  friend bool operator<(const ChainKey& a, const ChainKey& b) {
    if (a.words_[0] != b.words_[0]) return a.words_[0] < b.words_[0];
    if (a.words_[1] != b.words_[1]) return a.words_[1] < b.words_[1];
    return a.words_[2] < b.words_[2];
  }
  friend bool operator==(const ChainKey&, const ChainKey&) = default;
  // The key of the same number and the name with "a".."z" as "A".."Z".
  ChainKey Upper() const;

 private:
  std::array<std::uint64_t, 3> words_{};
};

// The keys of the field chain in chain order, each with its record number: sorted runs
// of at most kRun entries, found through the last key of each run.
class KeyIndex {
 public:
  void Clear();
  // Inserts after every equal key; returns the record number before it in chain order,
  // or 0 when it is the new first one.
  std::uint16_t Insert(const ChainKey& key, std::uint16_t recordNo);
  // Calls f(key, recordNo) for every key in chain order.
  template <typename F>
  void ForEach(F f) const {
    for (const std::vector<Entry>& run : runs_) {
      for (const Entry& e : run) f(e.Key, e.RecordNo);
    }
  }

 private:
  static constexpr std::size_t kRun = 64;
  struct Entry {
    ChainKey Key;
    std::uint16_t RecordNo;
  };
  std::vector<std::vector<Entry>> runs_;
  std::vector<ChainKey> lasts_;  // last key of each run
};

class FieldChain {
 public:
  // Starts an empty chain over file, whose records 1..screenCount are the screens.
  void Start(ParamFile* file, int screenCount);

  // Numbers the record's database, appends the record to the file as a FieldRecord of
  // the given screen and links it in after the last record whose key is not greater.
  // Returns false when the database name could not be numbered (the table is full).
  bool InsertField(common::FieldRecord& record, std::string_view databaseName, int screen);

  // Screen that stored record r (a FieldRecord); 0 for any other record.
  int ScreenOfRecord(std::uint32_t r) const;

  // Second pass: GroupStart of every record on the chain, then Flags[18] (the screen has
  // a record starting a group) and Flags[20] (the screen has a subscripted name).
  void MarkGroups();

  std::uint16_t Head() const { return head_; }
  const DatabaseTable& Databases() const { return databases_; }
  std::uint32_t StoredBy(int screen) const { return stored_[screen]; }

 private:
  ParamFile* file_ = nullptr;
  int screenCount_ = 0;
  std::uint16_t head_ = 0;
  DatabaseTable databases_;
  // Keys of the chain in chain order; equal keys in writing order.
  KeyIndex index_;
  std::array<std::uint32_t, kMaxScreens + 1> stored_{};
  // What the second pass needs of each FieldRecord, in record order, so that it need not
  // read the records themselves.
  struct Stored {
    std::uint8_t Screen;
    std::uint8_t GroupStart;  // as written
    bool Subscripted;         // BaseLength is less than the name's length
  };
  std::vector<Stored> fields_;
};

}  // namespace scrscan
