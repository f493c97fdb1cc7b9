// SPDX-License-Identifier: GPL-3.0-or-later
// The user's and the system's places, as the system names them: the running program's folder,
// the user's home folder and DepthPost's per-user data and configuration folders, the folders
// programs are installed into, the drives and the folder current on each, and the process's
// current folder. Each folder comes with a trailing separator ('/'; '\' on Windows). Nothing here
// makes a folder; files.h reads and writes what lies in them.
#pragma once

#include <string>
#include <vector>

#include "io/status.h"

namespace dp::io {

// The folder that holds the running program.
std::string programfolder();

// The user's home folder: $HOME when it is absolute, else the home folder the password
// database gives the user (on Windows the user's profile folder). Empty when the user has no
// home folder at all.
std::string homefolder();

// The per-user data folder of DepthPost: $XDG_DATA_HOME/DepthPost/, or
// homefolder() + ".local/share/DepthPost/" when XDG_DATA_HOME is unset or not absolute (on
// Windows DepthPost's folder in the user's local application data). Empty when the user has no
// home folder at all: never a shared folder such as /tmp, where other users could read the
// backups or plant files.
std::string userdatafolder();

// The per-user configuration folder of DepthPost: $XDG_CONFIG_HOME/DepthPost/, or
// homefolder() + ".config/DepthPost/" when XDG_CONFIG_HOME is unset or not absolute (on Windows
// the data folder). Empty when the user has no home folder at all.
std::string userconfigfolder();

// The folders the system installs programs into: /usr, /opt, /bin and the like on Linux; on
// Windows the program files folders and the system's own folder, as the system names them. A
// program in one of them is installed, whoever may write there.
std::vector<std::string> systemprogramfolders();

#ifdef _WIN32
// The drives of the machine, each as its root folder ("C:\" and so on), in the system's order
// (by letter). Empty when the system cannot list them.
std::vector<std::string> logicaldrives();
#endif

// The folder the system remembers as current on drive (a root such as "C:\" on Windows): for
// the drive of the process's current folder that folder, for another drive the folder the
// system keeps as current on it (a program inherits these from the one that started it), else
// the drive's root. Drives have no current folder of their own on Linux: drive itself there.
std::string systemfolderofdrive(const std::string& drive);

// The process's current folder.
std::string currentfolder();

// Makes folder the process's current folder.
Status setcurrentfolder(const std::string& folder);

}  // namespace dp::io
