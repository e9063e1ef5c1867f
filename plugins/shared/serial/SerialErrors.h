#pragma once

// The failure codes of serial lines, shared by the serial server and every device plug-in. System call failures
// of a port are raised with the C library's error number instead.
enum : short {
    kErrSerialNoPort = 12500,
    kErrSerialTimeout = 12501,
    kErrSerialCancelled = 12502,
    kErrSerialBusy = 12503,
    kErrSerialBadReply = 12504,
    kErrSerialNotExecuted = 12505,
    kErrNoSerialServer = 12506,
    kErrSerialSyncFromQueueThread = 12507,
    kErrSerialQueueFull = 12508
};

// The serial server's module messages and change codes.
enum : short { kSerialMsgServerStarting = 12500, kSerialMsgServerStopping = 12501, kSerialMsgRegisterDevice = 12502 };
enum : long {
    kSerialServerSignature = 'ssrv',
    kSerialCommandExecuted = 'ssrv',
    kSerialCommandFailed = 'ssrw',
    kSerialQueueGoing = 'SSqw'
};
