#include "Sha1.h"

#include <windows.h>
#include <bcrypt.h>

#include "MachineHost.h"

namespace {

static_assert(sizeof(size_t) <= sizeof(ULONG), "every size fits one BCryptHashData call");

// The system's hash service does not fail on a working system; where it does,
// the digest cannot be had, and the program ends with the step and its status.
void Check(NTSTATUS status, const char* step)
{
    if (!BCRYPT_SUCCESS(status)) {
        FatalError("Konnte SHA-1 nicht berechnen (%s: Status 0x%08lX)!", step, static_cast<unsigned long>(status));
    }
}

} // namespace

void Sha1(const uint8_t* data, size_t size, uint8_t (&digest)[SHA1_SIZE])
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    Check(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0), "BCryptOpenAlgorithmProvider");
    BCRYPT_HASH_HANDLE hash = nullptr;
    // No object buffer: the system keeps the hash object itself.
    Check(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
    if (size > 0) {
        // The input is only read; the declaration lacks its const.
        Check(BCryptHashData(hash, const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0), "BCryptHashData");
    }
    Check(BCryptFinishHash(hash, digest, SHA1_SIZE, 0), "BCryptFinishHash");
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
}
