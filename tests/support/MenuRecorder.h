#pragma once

// A plug-in's module that records the menu items it installs instead of handing them to a host: one line an item,
// "menu position text command", or "menu position submenu id command" for a submenu.

#include <memory>
#include <string>
#include <vector>

namespace quorvex_test {

template <class Module> class MenuRecorder : public Module {
public:
    using Module::Module;
    short InstallMenuItem(short menuID, short item, unsigned char* text, long command) override
    {
        items.push_back(Place(menuID, item) + std::string(reinterpret_cast<char*>(text) + 1, text[0]) + " "
            + std::to_string(command));
        return 0;
    }
    short InstallHierMenu(short parentID, short item, short subMenuID, long command) override
    {
        items.push_back(Place(parentID, item) + "submenu " + std::to_string(subMenuID) + " " + std::to_string(command));
        return 0;
    }
    std::vector<std::string> items;

private:
    static std::string Place(short menuID, short item)
    {
        return std::to_string(menuID) + " " + std::to_string(item) + " ";
    }
};

// The items a fixture's module installs: a recorder on the same plug-in record takes the module's place.
template <class Module, class Record> std::vector<std::string> MenusOf(std::unique_ptr<Module>& module, Record* record)
{
    module.reset();
    auto* menus = new MenuRecorder<Module>(record);
    module.reset(menus);
    menus->MakeMenus();
    return menus->items;
}

} // namespace quorvex_test
