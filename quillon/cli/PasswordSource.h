// Where quillon-cli takes the password of encrypted files from, besides --password (which every
// user of the machine can read in the process list): a file (--password-file) or a question on
// the controlling terminal with echo off (--ask-password).
#pragma once

#include <string>

// The first line of `path` without its line end (LF or CR LF). False with a one-line message when
// the file cannot be read or is larger than a password file can be (4 KiB).
bool ReadPasswordFile(const std::string& path, std::string* password, std::string* error);

// Asks on the controlling terminal (/dev/tty, so a redirected standard input or output does not
// matter) without echoing what is typed; the terminal's settings are put back afterwards, also
// when Ctrl-C or SIGTERM ends the program during the question. False with a one-line message when
// there is no terminal or the input ends before a line does.
bool AskPassword(std::string* password, std::string* error);
