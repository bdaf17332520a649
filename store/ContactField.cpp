// The ten fields of a record file: one section and one key each, in the order the windows write and read them.
#include "store/ContactStore.h"

namespace store {

const ContactField kContactFields[10] = {
    {1, "个人信息1", "姓名"},      // name (also the record key)
    {2, "个人信息2", "年龄"},      // age
    {3, "个人信息3", "性别"},      // sex
    {4, "个人信息4", "关系"},      // relation
    {5, "个人信息5", "备注"},      // remarks
    {6, "个人信息6", "腾讯QQ"},    // QQ number
    {7, "个人信息7", "邮政编码"},  // postal code
    {8, "个人信息8", "联系电话"},  // telephone
    {9, "个人信息9", "家庭地址"},  // home address
    {10, "个人信息10", "其他"},    // other (several lines)
};

}  // namespace store
