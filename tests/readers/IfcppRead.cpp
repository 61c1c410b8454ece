// An independent IFC reader for the export tests: IfcPlusPlus (Debian's
// libifcplusplus-dev) parses the file given and prints
// "entities <n> errors <e>"; the exit status is 1 when it reported an error.
// It drops instances it cannot read without a message, so the tests compare
// the count with the file's DATA lines.

#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/reader/ReaderSTEP.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int ifcppErrors = 0;

void ifcppMessage(void*, shared_ptr<StatusCallback::Message> m) {
    if (m->m_message_type != StatusCallback::MESSAGE_TYPE_ERROR) return;
    ++ifcppErrors;
    std::wcerr << m->m_message_text << L"\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    auto model = std::make_shared<BuildingModel>();
    auto reader = std::make_shared<ReaderSTEP>();
    reader->setMessageCallBack(nullptr, &ifcppMessage);
    reader->loadModelFromString(text, model);
    std::cout << "entities " << model->getMapIfcEntities().size() << " errors " << ifcppErrors << "\n";
    return ifcppErrors ? 1 : 0;
}
