// The audio tests' helpers (tone files, silent OpenAL output, run-loop
// pumping), built into this test program too for the front end's tests.
#include "../audio/AudioTestSupport.cpp"
