// libFuzzer target: the CSV reader with any bytes. Each run checks the rules of a read and that
// the accepted items come back the same when written and read again.
#include "ImportChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ImportChecks::fuzzOne(data, size, Interchange::Format::Csv, true);
}
