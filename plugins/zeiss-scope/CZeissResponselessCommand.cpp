/*
 * Finishes without reading the port and hands back an empty reply.
 */
#include "CZeissResponselessCommand.h"

void CZeissResponselessCommand::Receive(CSerialPort&, CBetterString& reply)
{
    reply = "";
}
