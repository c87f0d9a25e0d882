/*
 * Computes the SHA-1 digest of one buffer with nettle, skipping the update when size is 0.
 */
#include "Sha1.h"

#include <nettle/sha1.h>

static_assert(SHA1_SIZE == SHA1_DIGEST_SIZE, "nettle's SHA-1 digest size");

void Sha1(const uint8_t* data, size_t size, uint8_t (&digest)[SHA1_SIZE])
{
    sha1_ctx context;
    sha1_init(&context);
    if (size > 0) {
        sha1_update(&context, size, data);
    }
    sha1_digest(&context, SHA1_SIZE, digest);
}
