// The library's two operations behind its exports.
#pragma once

namespace skin {

// Parses the skin and dresses the calling thread's windows with it; refused bytes take every window back
// to the system's drawing. 0 when attached, otherwise the number of the ParseError (or -1: out of resources).
int Attach(const unsigned char* data, int size);

// Any non-zero value turns the aero glow on, 0 turns it off.
int SetAero(int on);

// Takes the skin away: windows back to the system's drawing, hooks removed.
void Detach();

}  // namespace skin
