// Stand-ins for the window pictures of the profile window: the snapshot code lives above this
// layer and is not reached from here yet.
#include "profile/profile_window_parts.h"

void CopyProfileWindowPicture(ProfileWindowState*) {}
void SaveProfileWindowImage(ProfileWindowState*) {}
