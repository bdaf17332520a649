// The shown contact as a QR code that a phone's camera saves to its contacts.
#include <array>
#include <string>

#include "base/Text.h"
#include "interop/Charset.h"
#include "interop/QrCard.h"
#include "platform/MessageBox.h"
#include "platform/QrWindow.h"
#include "query/QueryWindow.h"

namespace query {

namespace {

const char kNothingShown[] = "现在没有显示任何联系人，\r\n请先查询要保存到手机的联系人，谢谢！";
const char kNoCode[] = "这位联系人的资料太长，无法放进二维码。";

}  // namespace

void ShowContactQr(platform::Window& window) {
  if (!IsContactShown(window)) {
    platform::ShowCommandMessage(kNothingShown);
    return;
  }
  interop::Contact c;
  for (size_t i = 0; i < interop::kFieldCount; ++i) c.fields[i] = interop::GbkToUtf8(window.Text(contactview::kFieldBoxes[i].box));
  const interop::QrCard card = interop::QrCardOf(c);
  const interop::QrModules code = interop::EncodeQr(card.text);
  if (code.width == 0) {  // the store's limits keep a name and a number far shorter than a code holds
    platform::ShowCommandMessage(kNoCode);
    return;
  }
  platform::ShowQrWindow(window.Handle(), window.Text(kEdit2), code,
                         base::Utf8ToText(interop::LeftOutLabels(card.leftOut)));
}

}  // namespace query
