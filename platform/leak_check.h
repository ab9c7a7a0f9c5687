#pragma once

// Under AddressSanitizer, keeps Mesa's software driver loaded until the process ends. The
// driver leaves a few small blocks behind that the leak checker reports at exit; once the
// driver is unloaded those reports carry no module name, so the suppression file cannot name
// them. Pinned, they are attributed to the driver and suppressed. Does nothing in other builds.
void PinGlDriverForLeakChecks();
