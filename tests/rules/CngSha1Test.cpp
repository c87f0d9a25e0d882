// The emulator's SHA-1 from the system's hash service ends the program when a
// step of the service fails, rather than giving a digest it did not compute.
// The digests themselves are checked in Sha1Test.cpp.
#include <gtest/gtest.h>

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <string>

#include "HostRecorder.h"
#include "ImportHook.h"
#include "Sha1.h"

namespace {

// Negative as an NTSTATUS, which is how the service marks a failure. The expected message prints
// the same eight hex digits.
constexpr NTSTATUS FAILED_STATUS = static_cast<NTSTATUS>(0xC000000D);

NTSTATUS WINAPI FailingOpen(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG)
{
    return FAILED_STATUS;
}

NTSTATUS WINAPI FailingCreate(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG)
{
    return FAILED_STATUS;
}

NTSTATUS WINAPI FailingData(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG)
{
    return FAILED_STATUS;
}

NTSTATUS WINAPI FailingFinish(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG)
{
    return FAILED_STATUS;
}

struct FailingStep {
    const char* function;
    // Must have the signature and calling convention of the function it replaces: the cast to
    // void* removes the compiler's check, and the call arrives with the original arguments.
    void* standIn;
};

// In the order a hash is computed. Each round replaces one function and leaves the other three to
// the system.
const FailingStep STEPS[] = {
    {"BCryptOpenAlgorithmProvider", reinterpret_cast<void*>(&FailingOpen)},
    {"BCryptCreateHash", reinterpret_cast<void*>(&FailingCreate)},
    {"BCryptHashData", reinterpret_cast<void*>(&FailingData)},
    {"BCryptFinishHash", reinterpret_cast<void*>(&FailingFinish)},
};

TEST(CngSha1, EndsWithTheFailingStepAndItsStatus)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    for (const FailingStep& step : STEPS) {
        void* real = ReplaceImport("bcrypt.dll", step.function, step.standIn);
        ASSERT_NE(real, nullptr) << step.function << " is not imported from bcrypt.dll";
        uint8_t digest[SHA1_SIZE] = {};
        // Stays empty when nothing is thrown, so a digest returned despite the failure does not
        // pass the comparison either.
        std::string text;
        try {
            Sha1(abc, sizeof abc, digest);
        } catch (const FatalErrorThrown& error) {
            text = error.what();
        }
        // Put back before the next round, so that the message can only name the step under test.
        ReplaceImport("bcrypt.dll", step.function, real);
        EXPECT_EQ(text, std::string("Konnte SHA-1 nicht berechnen (") + step.function + ": Status 0xC000000D)!");
    }
}

} // namespace
