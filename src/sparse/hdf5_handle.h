// One owner for each kind of HDF5 identifier (file, group, dataset,
// dataspace, datatype, attribute, property list): it closes its id when it
// goes, so that no failure on the way leaves a file open.  Nothing outside
// the network results' writer and reader sees the HDF5 C API.
//
// QuietHdf5, called before any other use of the library, turns off its
// own error stack printing: a failure is reported once, by the caller, in
// the program's words.
#ifndef KIRVO_SPARSE_HDF5_HANDLE_H_
#define KIRVO_SPARSE_HDF5_HANDLE_H_

#include <hdf5.h>

#include <utility>

namespace kirvo {

template <herr_t (*Close)(hid_t)>
class Hdf5Handle {
 public:
  Hdf5Handle() = default;
  explicit Hdf5Handle(hid_t id) : id_(id) {}
  ~Hdf5Handle() { Reset(); }
  Hdf5Handle(Hdf5Handle&& other) noexcept : id_(std::exchange(other.id_, H5I_INVALID_HID)) {}
  Hdf5Handle& operator=(Hdf5Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, H5I_INVALID_HID);
    }
    return *this;
  }
  Hdf5Handle(const Hdf5Handle&) = delete;
  Hdf5Handle& operator=(const Hdf5Handle&) = delete;

  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }
  // Closes the id now; false when the library could not (a file whose
  // last writes failed).
  bool Reset() {
    bool ok = true;
    if (id_ >= 0) ok = Close(id_) >= 0;
    id_ = H5I_INVALID_HID;
    return ok;
  }

 private:
  hid_t id_ = H5I_INVALID_HID;
};

using H5File = Hdf5Handle<H5Fclose>;
using H5Group = Hdf5Handle<H5Gclose>;
using H5Dataset = Hdf5Handle<H5Dclose>;
using H5Space = Hdf5Handle<H5Sclose>;
using H5Type = Hdf5Handle<H5Tclose>;
using H5Attribute = Hdf5Handle<H5Aclose>;
using H5Properties = Hdf5Handle<H5Pclose>;

// Also keeps the library from closing what is still open when the
// program exits: a file whose closing failed (a full disk) stays in the
// library's tables half closed, and closing it again at exit would crash
// the program after its message; every file the program keeps is closed
// explicitly before it is renamed into place.
inline void QuietHdf5() {
  H5dont_atexit();
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

}  // namespace kirvo

#endif  // KIRVO_SPARSE_HDF5_HANDLE_H_
