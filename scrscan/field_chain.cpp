#include "scrscan/field_chain.h"

#include <algorithm>
#include <iterator>

namespace scrscan {
namespace {

// Clean records between two changed ones are written along with them when the gap is
// this short: one larger request costs less than two small ones.
constexpr std::size_t kMergeGap = 16;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// ---- ParamFile ----

int ParamFile::Create(const std::string& hostPath) {
  records_.clear();
  dirty_.clear();
  firstDirty_ = SIZE_MAX;
  return file_.Create(hostPath);
}

void ParamFile::Write(std::uint32_t recordNo, const common::RecordBytes& bytes) {
  if (recordNo == records_.size()) {
    records_.push_back(bytes);
    dirty_.push_back(1);
  } else {
    records_[recordNo] = bytes;
    dirty_[recordNo] = 1;
  }
  firstDirty_ = std::min<std::size_t>(firstDirty_, recordNo);
}

int ParamFile::Flush() {
  std::size_t n = records_.size();
  std::size_t r = firstDirty_;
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
    int st = file_.WriteRecords(static_cast<std::uint32_t>(r), &records_[r], end - r);
    if (st != platform::kDosOk) {
      firstDirty_ = r;
      return st;
    }
    std::fill(dirty_.begin() + static_cast<std::ptrdiff_t>(r),
              dirty_.begin() + static_cast<std::ptrdiff_t>(end), 0);
    r = end;
    while (r < n && !dirty_[r]) ++r;
  }
  firstDirty_ = SIZE_MAX;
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
  std::string upper(name.substr(start));
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  for (int i = 1; i <= table.Count; ++i) {
    if (table.Names[i] == std::string_view(upper)) return i;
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

// ---- Field chain ----

void FieldChain::Start(ParamFile* file, int screenCount) {
  file_ = file;
  screenCount_ = screenCount;
  head_ = 0;
  databases_ = DatabaseTable{};
  index_.clear();
  stored_.fill(0);
}

bool FieldChain::InsertField(common::FieldRecord& record, std::string_view databaseName,
                             int screen) {
  bool refused = false;
  record.DatabaseNo =
      static_cast<std::uint16_t>(DatabaseNumber(databases_, databaseName, &refused));
  auto r = static_cast<std::uint16_t>(file_->RecordCount());
  std::string key = SortKey(record);
  // The index holds the chain's keys in chain order; a new key goes after its equals.
  auto at = index_.emplace(key, r);
  if (at == index_.begin()) {
    record.NextField = head_;
    head_ = r;
  } else {
    std::uint16_t p = std::prev(at)->second;
    common::FieldRecord before = common::FieldRecord::Decode(file_->Read(p));
    record.NextField = before.NextField;
    before.NextField = r;
    file_->Write(p, before.Encode());
  }
  file_->Write(r, record.Encode());
  ++stored_[screen];
  return !refused;
}

int FieldChain::ScreenOfRecord(std::uint32_t r) const {
  std::uint32_t p = r - static_cast<std::uint32_t>(screenCount_ + 1);
  std::uint32_t sum = 0;
  for (int s = 1; s <= screenCount_; ++s) {
    sum += stored_[s];
    if (p < sum) return s;
  }
  return 0;  // not a FieldRecord of this run
}

void FieldChain::MarkGroups() {
  common::ParamHeader header = common::ParamHeader::Decode(file_->Read(0));
  std::array<std::uint8_t, kMaxScreens + 1> distinct{};
  std::array<std::uint8_t, kMaxScreens + 1> subscript{};
  std::string previous = "    0";
  for (std::uint16_t r = header.FirstField; r != 0;) {
    common::FieldRecord record = common::FieldRecord::Decode(file_->Read(r));
    int s = ScreenOfRecord(r);
    std::string key = UpperKey(SortKey(record));
    if (key == previous) {
      record.GroupStart = 0;
    } else {
      record.GroupStart = 1;
      distinct[s] = 1;
    }
    file_->Write(r, record.Encode());
    if (record.BaseLength < record.VarName.size()) subscript[s] = 1;
    previous = std::move(key);
    r = record.NextField;
  }
  for (int i = 1; i <= screenCount_; ++i) {
    common::ScreenRecord screen = common::ScreenRecord::Decode(file_->Read(i));
    screen.Flags[18] = distinct[i];
    screen.Flags[20] = subscript[i];
    file_->Write(i, screen.Encode());
  }
}

}  // namespace scrscan
