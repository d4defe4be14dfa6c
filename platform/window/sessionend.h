// The end of the desktop session (log-out, shut-down, a termination or
// hang-up signal): the program ends through its normal exit whatever it is
// showing. From the moment it begins no box or modal loop waits for the
// user: those running end as cancelled, and those asked for later answer
// at once as cancelled, without being shown.
#pragma once

namespace pv {

// On the window thread: marks the session as ending, asks the visible
// top-level windows to close (WM_CLOSE, never the close command, so no
// question holds it up), and posts a WM_QUIT behind those closes, which
// ends every modal loop on its way to the application's loop.
void BeginSessionEnd();

// Whether the session is ending.
bool SessionEnding();

namespace test {
// Forgets a session end (tests that end one and go on).
void ForgetSessionEnd();
}  // namespace test

}  // namespace pv
