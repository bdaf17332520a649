// The contact store: one record file (ten fields) and one photo file per contact, named by the contact's name,
// in data\联系人资料 and data\联系人相片 under the run directory. Failures show only in the results.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"

namespace store {

struct ContactField {
  int number;           // 1..10, by which the windows name the field
  const char* section;  // GBK, e.g. "个人信息1"
  const char* key;      // GBK, e.g. "姓名"
};
extern const ContactField kContactFields[10];  // table order, fields 1..10

// The usable-name rule: a name is a record key only if it is a valid single file-name component. The test is
// made on the characters of the program's text (base/GbkText.h), so a double-byte character whose second byte
// is 0x5C is ordinary, and so is a four-byte code (its digits are no device's digit; COM¹ to COM³ and LPT¹ to
// LPT³ are devices as Windows reads them). A name is kept short enough that "<name>.ini" and "<name>.jpg" fit
// both the 255 UTF-16 units of a Windows file name and the 255 bytes of UTF-8 of a Linux one (where Wine keeps
// them): at most kMaxNameUtf8Bytes of UTF-8, each double-byte character counted as three (83 Chinese
// characters, or 251 letters), a four-byte code as the three or four bytes its character takes (62 of 𠀋).
// The record's and photo's files are named by the name's characters through the W functions: a GBK name gives
// the same file name as the A functions did.
enum class NameProblem { None, ForbiddenCharacter, ControlCharacter, DeviceName, TooLong };
inline constexpr size_t kMaxNameUtf8Bytes = 251;
NameProblem CheckContactName(std::string_view name);  // "" is usable (it names ".ini")
// Whether the name can be a record's: a valid file name. One too long for a new contact is such a name too:
// Windows holds it, and a record stored under it before stays readable, changeable and deletable.
inline bool IsUsableName(std::string_view name) {
  const NameProblem problem = CheckContactName(name);
  return problem == NameProblem::None || problem == NameProblem::TooLong;
}
// The nearest name a new contact can have (CheckContactName gives None): such a name as it is; else the nine reserved characters in their
// full-width forms (／＼：＊？＂＜＞｜), control characters dropped with the blanks they leave at the end, and
// a device name's first letter full-width ("ＣON", "ｃom1.txt"), a lead byte without its trail byte left out,
// and cut to the longest usable length. Empty only when nothing but controls was there.
std::string NearestUsableName(std::string_view name);

// The largest photo the store takes (base/Bytes.h). The add window refuses to choose a larger file, an import
// leaves a larger one out, and WriteContact refuses to write one.
inline constexpr size_t kMaxPhotoBytes = base::kMaxPhotoBytes;

// The largest field value the store holds whole, in bytes (about 15,000 Chinese characters). The system's
// profile functions keep one value per line and give up on long lines: Wine's writer drops a value of 32,767
// UTF-16 units or more, wraps or cuts longer ones, and crashes at about 800 KB. The stored (escaped) form of a
// value is therefore kept under kMaxStoredUnits as well, which only a value with thousands of line breaks or
// control characters reaches before kMaxFieldBytes.
inline constexpr size_t kMaxFieldBytes = 30000;
inline constexpr size_t kMaxStoredUnits = 32000;

// True when the record holds this value whole: at most kMaxFieldBytes, and a stored form that fits.
bool FitsInRecord(std::string_view value);

std::string ContactRecordPath(const std::string& name);  // root + "\\data\\联系人资料\\" + name + ".ini"
std::string ContactPhotoPath(const std::string& name);   // root + "\\data\\联系人相片\\" + name + ".jpg"

// No operation shows anything, and none creates a folder but WriteContact its saving folder (data\保存中, beside
// the two data folders). A missing file, section or key reads as the empty text (or no bytes).
std::string ReadContactField(const std::string& name, const ContactField& field);
base::Bytes ReadContactPhoto(const std::string& name);

// Asked while another copy of the program writes the same contact, each time a short wait has run out: true
// waits again, false gives this write up. The store shows nothing: the caller asks the user.
using WhileLocked = std::function<bool()>;

// A record is of one of two kinds. A contact whose ten values are all GBK has the GBK record, byte for byte as
// the A profile functions write it (FitsInRecord). One with any character GBK lacks has a UTF-16LE record with
// its byte-order mark, written and read with the W profile functions (FitsInUnicodeRecord, RecordBytes.h).
// Reading takes both; a write that changes a record's kind rewrites the stored record in the other kind with
// every line kept, then writes the values, except that a Unicode record whose added lines hold a character GBK
// lacks stays Unicode, so that nothing is lost.
//
// A whole contact: the record's new bytes and the photo go to temporary files in the saving folder, then the
// two take their files' places as a pair. A new record is built at once with the bytes that the ten profile
// writes would leave, and goes first, to a name that must not exist; should the name be taken, the ten values
// go, one profile write each in table order, to a copy of the stored record (lines added to it by other means
// stay, and every value is read back after its write), which goes after the photo. A failure, or the program
// ending at any moment, leaves the old pair or the new one (an end between the two moves is completed by
// RemoveStaleTemporaryFiles at the next start).
// Nothing is written without the contact's write lock (ContactWriteLock.h): while another copy holds it,
// whileLocked decides, and an empty one gives up after the first wait.
// A failure's error is the system's (GetLastError), ERROR_INVALID_NAME for an unusable name (both errors),
// ERROR_FILENAME_EXCED_RANGE (both errors, nothing written) when the record's or the photo's path would take
// MAX_PATH UTF-16 units or more, which the W functions refuse without a "\\?\" prefix, ERROR_INVALID_DATA for a
// value that does not fit its record (FitsInRecord, FitsInUnicodeRecord), ERROR_WRITE_FAULT for a value the record
// did not give back whole, ERROR_CANCELLED for a write given up while another copy held the lock, and
// ERROR_SHARING_VIOLATION for a record or photo another program holds open, however it shares it.
// A photo that fails stores nothing (both errors are its own), except where the record can go alone: a photo
// over kMaxPhotoBytes is left out (ERROR_FILE_TOO_LARGE) and the old one emptied, and without a photo folder
// (ERROR_PATH_NOT_FOUND) there is none to disagree with. Should the second move fail and the first not be
// undone, the first file is reported stored and the other not: the pair is completed by this process's next
// write or the next start.
struct ContactWrite {
  bool record = false;
  unsigned long recordError = 0;
  bool photo = false;           // not tried when the record failed before the photo moved
  unsigned long photoError = 0;
};
ContactWrite WriteContact(const std::string& name, std::span<const std::string, 10> values,
                          const base::Bytes& photo, const WhileLocked& whileLocked = {});

// A temporary file of this process outside the data folders (an export's "<file>.<process>.tmp" beside its target,
// anywhere on disk), listed while it lives in a journal of the process under the data folder
// (data\导出中的临时文件.<process>.txt, one path a line, as the program's text). The entry goes when the object does: by then
// the temporary has taken its target's place or been deleted. Without a data folder nothing is listed.
class JournaledTemporary {
 public:
  explicit JournaledTemporary(std::string temporaryPath);
  ~JournaledTemporary();
  JournaledTemporary(const JournaledTemporary&) = delete;
  JournaledTemporary& operator=(const JournaledTemporary&) = delete;

 private:
  std::string temporary_;
};

// Removes what a write cut short by the program's end left: "<file>.<process>.tmp" in the saving folder and in
// the data folders (where the previous version wrote them), and the temporaries the journals of such
// processes list (only files so named), with the journals. A contact's pair cut short between its moves is
// completed first, under the contact's write lock, unless another write has stored the contact since.
void RemoveStaleTemporaryFiles();

// Whether a name has a record file (the stored contacts are listed in store/ContactListing.h).
bool ContactExists(const std::string& name);

struct Deletion {  // which files were really deleted
  bool record = false;
  bool photo = false;
};
Deletion DeleteContactRecord(const std::string& name);

// The folder the two data folders hang under: RunDirectory() unless a test or benchmark has set another
// (an empty root goes back to RunDirectory()).
void SetRootForTesting(std::string root);

}  // namespace store
