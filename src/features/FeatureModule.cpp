// The features module gathers every screen of the program; each lives in its own folder.
