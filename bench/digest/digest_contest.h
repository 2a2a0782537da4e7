#pragma once

// SHA-256 of the same files by one of our programs and by the reference programs, openssl dgst
// (which hashes with the processor's SHA instructions, as OpenSSL's EVP does for us) and
// sha256sum (coreutils' own code, which does not), each in a child process of its own, held
// against the one-core limit (see one_core_limit.h).
//
// Every round runs each program once and then measures the limit, in an order that turns from
// round to round, so a machine that grows busier or quieter weighs on all alike. The figures are
// medians of the rounds, each share taken against the limit of its own round: wall time against
// the wall-clock limit, processor time against the processor-time limit. The load average is
// printed beside them.

#include <string>
#include <vector>

namespace menuvia::bench {

struct DigestContender {
    std::string label;                 // as printed, e.g. "digestFile"
    std::vector<std::string> command;  // the files are added at the end; it prints
                                       // "DIGEST  PATH" lines, lower-case, one per file
};

// The files are usually one file named several times. False, with the reason on the error
// output, when a program fails, the digests differ or the limit cannot be measured.
bool runDigestContest(const DigestContender& ours, const std::vector<std::string>& files,
                      int rounds);

}  // namespace menuvia::bench
