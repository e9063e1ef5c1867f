#pragma once

// The serial server under test with the host around it: an application whose plug-in manager finds the server by
// its signature and hands every broadcast to it and to a device plug-in stand-in, and the server started as the
// host starts it. Pseudo-terminals stand in for the computer's serial lines through the extra-ports setting.

#include "CSerialCommandQueue.h"
#include "CSerialPortManager.h"
#include "CSerialServer.h"
#include "SerialFixture.h"
#include "app/CDoranthApp.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/ModuleDescriptor.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace serial_test {

class ServerRecord : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    short CallPlugInQuietly(short message, void* data) override
    {
        if (gSerialServer)
            return gSerialServer->DispatchPlugMessage(message, data);
        return CPlugIn::CallPlugInQuietly(message, data);
    }
};

class ServerManager : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    short SendToEachModule(short message, void* data) override
    {
        heard.push_back(message);
        if (gSerialServer)
            gSerialServer->DispatchPlugMessage(message, data);
        return CPlugInManager::SendToEachModule(message, data);
    }
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        if (signature == kSerialServerSignature)
            return server;
        return CPlugInManager::GetPlugInSignature(signature);
    }
    CPlugIn* server = nullptr;
    std::vector<short> heard;
};

class ServerApp : public CDoranthApp {
public:
    void UsePlugIns(CPlugInManager* manager)
    {
        manager->IDirector(this);
        itsPlugInManager = manager;
    }
};

class ServerFixture : public SerialFixture {
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        app = std::make_unique<ServerApp>();
        app->UsePlugIns(new ServerManager(app.get()));
        std::string ports = lineA.path + ":" + lineB.path + ":/dev/quorvex-missing-line";
        ::setenv("QUORVEX_SERIAL_PORTS", ports.c_str(), 1);
    }
    void TearDown() override
    {
        StopServer();
        app.reset();
        ::unsetenv("QUORVEX_SERIAL_PORTS");
        SerialFixture::TearDown();
    }

    void StartServer()
    {
        record = std::make_unique<ServerRecord>(kSerialServerSignature, serverTexts);
        UseResFile(serverTexts);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', 12500), &descriptor));
        record->Describe(descriptor, MFileSpec(), 12500, 0);
        record->MarkQuitSent();
        Manager()->server = record.get();
        server = new CSerialServer(record.get());
        server->SetCallback(CallbackDispatch);
    }
    void StopServer()
    {
        delete server;
        server = nullptr;
        Manager()->server = nullptr;
        record.reset();
    }
    ServerManager* Manager() const { return static_cast<ServerManager*>(app->GetPlugInManager()); }
    CSerialPortManager* Ports() const { return server->GetManager(); }

    // Gives the listed queue of that name the port of that name, as the user does on the preference page.
    void ChoosePort(const std::string& queueName, const std::string& portName)
    {
        Ports()->BeginChoices();
        std::vector<CSerialCommandQueue*> listed = Ports()->ListedQueues();
        for (size_t row = 0; row < listed.size(); ++row) {
            if (listed[row]->GetName() == queueName.c_str())
                Ports()->ChoosePort(row, Ports()->GetPortByName(portName.c_str()));
        }
        Ports()->ApplyChoices();
        Ports()->EndChoices();
    }

    PtyPair lineA;
    PtyPair lineB;
    std::unique_ptr<ServerApp> app;
    std::unique_ptr<ServerRecord> record;
    CSerialServer* server = nullptr;
};

} // namespace serial_test
