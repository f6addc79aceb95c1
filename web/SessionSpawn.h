#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// What a session needs to start: its folder is made under strScratchDir,
// with copies of the data folder's knowledge base and working memories and
// links to its image/ and help/.
struct CSpawnRequest {
    QString strScratchDir;
    QString strDataDir;
    QString strTool;
    QStringList args;  // after the tool's name
};

// A started session: its folder, its process, the write end of its input
// and the read end of its output (both non-blocking), its pidfd (-1 where
// the system has none). bOk false: nothing runs and nothing is left.
struct CSpawned {
    bool bOk = false;
    QString strFolder;
    pid_t nPid = -1;
    int nIn = -1, nOut = -1, nPidFd = -1;
};

// Makes the folder and spawns the session in it. Safe on any thread: it
// touches nothing but the file system and the new process.
CSpawned SpawnSession(const CSpawnRequest& request);

// Kills and waits for a spawned session, closes its pipes, removes its folder.
void DiscardSpawned(CSpawned& spawned);
