#pragma once
// A SQLite VFS for tests that wraps the default one and injects faults: the Nth write or sync
// (counted from Arm) fails with a chosen code, once or from then on, and the main database can
// be forced open read-only. Registered under kFailingVfsName; open a store on it with
// StoreOptions{.vfsName = kFailingVfsName}.

#include <sqlite3.h>

#include <cassert>

namespace cs::test {

inline constexpr const char* kFailingVfsName = "failing";

enum class FaultOp { kWrite, kSync };

struct Fault {
  FaultOp op = FaultOp::kWrite;
  int nth = 1;                    ///< 1-based, counted over every file since Arm
  int code = SQLITE_IOERR_WRITE;  ///< what the failing call returns
  bool sticky = false;            ///< every call from the nth on fails (a disk that stays full)
};

class FailingVfs {
 public:
  /// Registers the VFS on first use.
  static FailingVfs& Get() {
    static FailingVfs instance;
    return instance;
  }

  void Arm(const Fault& fault) {
    fault_ = fault;
    armed_ = true;
    writes_ = syncs_ = 0;
  }
  void Disarm() { armed_ = false; }
  /// Calls seen since the last Arm.
  int writes() const { return writes_; }
  int syncs() const { return syncs_; }
  /// Main database files opened from now on are opened read-only, as if the file were.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the wrapped file, in the same allocation right after this struct
  };

  FailingVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.iVersion = 2;  // no system-call overrides
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.zName = kFailingVfsName;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &Open;
    // The real VFS keeps state in its own struct (pAppData), so every call goes to it.
    vfs_.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
      return Real()->xDelete(Real(), name, syncDir);
    };
    vfs_.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
      return Real()->xAccess(Real(), name, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
      return Real()->xFullPathname(Real(), name, n, out);
    };
    vfs_.xRandomness = [](sqlite3_vfs*, int n, char* out) {
      return Real()->xRandomness(Real(), n, out);
    };
    vfs_.xSleep = [](sqlite3_vfs*, int us) { return Real()->xSleep(Real(), us); };
    vfs_.xCurrentTime = [](sqlite3_vfs*, double* t) { return Real()->xCurrentTime(Real(), t); };
    vfs_.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
      return Real()->xGetLastError(Real(), n, out);
    };
    vfs_.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) {
      return Real()->xCurrentTimeInt64(Real(), t);
    };
    sqlite3_vfs_register(&vfs_, 0);
  }

  static sqlite3_vfs* Real() { return Get().real_; }
  static sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  // 0, or the code the call must fail with.
  static int Hit(FaultOp op) {
    FailingVfs& v = Get();
    const int count = op == FaultOp::kWrite ? ++v.writes_ : ++v.syncs_;
    if (!v.armed_ || v.fault_.op != op) return 0;
    const bool fires = count == v.fault_.nth || (v.fault_.sticky && count > v.fault_.nth);
    return fires ? v.fault_.code : 0;
  }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    if (Get().readOnly_ && (flags & SQLITE_OPEN_MAIN_DB))
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int rc = Real()->xOpen(Real(), name, f->real, flags, outFlags);
    // SQLite closes a file whose pMethods is set even when the open failed; mirror the real one.
    f->base.pMethods = f->real->pMethods ? &kMethods : nullptr;
    assert(!f->real->pMethods || f->real->pMethods->iVersion >= 3);
    return rc;
  }

  static inline const sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); },
      [](sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
        return Inner(f)->pMethods->xRead(Inner(f), buf, n, off);
      },
      [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
        if (int rc = Hit(FaultOp::kWrite)) return rc;
        return Inner(f)->pMethods->xWrite(Inner(f), buf, n, off);
      },
      [](sqlite3_file* f, sqlite3_int64 size) {
        return Inner(f)->pMethods->xTruncate(Inner(f), size);
      },
      [](sqlite3_file* f, int flags) {
        if (int rc = Hit(FaultOp::kSync)) return rc;
        return Inner(f)->pMethods->xSync(Inner(f), flags);
      },
      [](sqlite3_file* f, sqlite3_int64* size) {
        return Inner(f)->pMethods->xFileSize(Inner(f), size);
      },
      [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xLock(Inner(f), lock); },
      [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xUnlock(Inner(f), lock); },
      [](sqlite3_file* f, int* out) {
        return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
      },
      [](sqlite3_file* f, int op, void* arg) {
        return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
      },
      [](sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); },
      [](sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); },
      [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Inner(f)->pMethods->xShmMap(Inner(f), page, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) {
        return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags);
      },
      [](sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); },
      [](sqlite3_file* f, int deleteFlag) {
        return Inner(f)->pMethods->xShmUnmap(Inner(f), deleteFlag);
      },
      [](sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
        return Inner(f)->pMethods->xFetch(Inner(f), off, n, out);
      },
      [](sqlite3_file* f, sqlite3_int64 off, void* p) {
        return Inner(f)->pMethods->xUnfetch(Inner(f), off, p);
      },
  };

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  Fault fault_;
  bool armed_ = false;
  bool readOnly_ = false;
  int writes_ = 0;
  int syncs_ = 0;
};

}  // namespace cs::test
