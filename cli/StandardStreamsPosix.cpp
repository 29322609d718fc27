/*
 * Does nothing, so that Run() can call PrepareStandardStreams() on either system.
 */
#include "StandardStreams.h"

namespace lexitally::cli {

void PrepareStandardStreams() {}

}  // namespace lexitally::cli
