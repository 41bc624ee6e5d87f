#pragma once

namespace pivra {

// "Limit upload speed": the cap every storage upload shares, in megabits a second (0 = off),
// kept in the program's settings (uploads/limitMbps) for the app and the command line alike.
namespace UploadSpeedLimit {

double stored();
// Stores the cap and applies it at once, also to files in flight.
void store(double mbps);
// Applies a cap for this process only (pivra upload --limit-mbps).
void apply(double mbps);

} // namespace UploadSpeedLimit
} // namespace pivra
