// Contacts to and from files, without dialogs or messages: reading a contact file, a contact's texts for the
// store, and writing a contact file. The import and export commands and the benchmark use it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interop/Contact.h"
#include "base/Bytes.h"
#include "transfer/ContactFormat.h"

namespace transfer {

// Whether the import takes the file: a vCard (.vcf) or a CSV table (.csv) by its name, or any file that
// begins as a vCard.
bool IsContactFile(const std::string& path);

// What the reading of a file tells its caller: the bytes read so far of the file's size, after each piece (a
// false answer stops the reading), that all is read and the contacts are being taken out, and, asked while
// they are, whether to go on (false stops the reading too).
struct FileReading {
  std::function<bool(uint64_t done, uint64_t size)> read;
  std::function<void()> parsing;
  std::function<bool()> keepParsing;
};

// One file's contacts (a .csv that does not begin as a vCard as CSV, else vCard); false with the reason
// (GBK) when the file cannot be used, false with no reason when reading.read stopped it.
// *nameless counts the contacts refused for having no name at all.
bool ReadContactFile(const std::string& path, interop::Date today, std::vector<interop::Contact>* contacts,
                     size_t* nameless, std::string* reason, const FileReading& reading = {});

// A file being imported, open from its first reading to the last photo taken from it and shared only for
// reading, so that nobody changes it in between. A vCard file is never held whole: it is read in pieces for
// the contacts' texts, each photo dropped as soon as its contact is made, and read again card by card for
// each photo as its contact is stored. A CSV file (no photos) is read whole.
class ImportFile {
 public:
  ImportFile();
  ~ImportFile();
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;

  // ReadContactFile's contacts, answers and reasons, but every photo left out (photoUnrecognised still says
  // which photos are no pictures).
  bool Read(const std::string& path, interop::Date today, std::vector<interop::Contact>* contacts, size_t* nameless,
            std::string* reason, const FileReading& reading = {});
  // The photo of contact `index` of those Read gave (empty for none), read again from the file; the indices
  // asked for never go back. False when the file could not be read again.
  bool TakePhoto(size_t index, base::Bytes* photo);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The size of a file in bytes, 0 when it cannot be had.
uint64_t ContactFileSize(const std::string& path);

// A contact's texts as the store takes them (base/Text.h), and its photo.
struct StoredTexts {
  std::array<std::string, 10> values;
  base::Bytes photo;
};
StoredTexts ToStoredTexts(interop::Contact& contact);  // takes the photo

struct ExportResult {
  bool written = false;
  unsigned long error = 0;     // the system's code when not written
  unsigned photosDamaged = 0;  // contacts whose photo does not decode: left out
  unsigned photosTooLarge = 0;  // contacts whose photo decodes but is too large to convert: left out
  unsigned controlsDropped = 0;  // contacts with characters no reader takes, left out of their values
};
// The stored contacts of those names, written to path through a temporary file beside it, which takes the
// target's place only when complete; the temporary is journaled (store::JournaledTemporary) while it exists.
ExportResult WriteContactsFile(const std::string& path, ExportFormat format, const std::vector<std::string>& names);
// One contact given by its texts (GBK) and photo, as a vCard file.
ExportResult WriteCardFile(const std::string& path, const std::array<std::string, 10>& values,
                           const base::Bytes& photo);

}  // namespace transfer
