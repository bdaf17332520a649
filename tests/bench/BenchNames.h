// The benchmarks' names: a hundred surnames by a hundred given names, 张三 among them (two GBK bytes a Hanzi).
#pragma once

#include <string>

inline const char kSurnames[] =
    "张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗梁宋郑谢韩唐冯于董萧程曹袁邓许傅沈曾彭吕苏卢蒋蔡贾丁魏薛叶阎"
    "余潘杜戴夏钟汪田任姜范方石姚谭廖邹熊金陆郝孔白崔康毛邱秦江史顾侯邵孟龙万段雷钱汤尹黎易常武乔贺赖龚文";
inline const char kGiven[] =
    "三伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红鹏飞建国志文辉力斌宇浩凯健俊帆帅旭宁龙林"
    "欣佳琳雪梅晨阳光春秋冬夏海波清峰岩松柏竹菊荷莲玲珊瑞祥福禄寿喜庆安康乐和顺达成功亮晶星月云山水石金玄黄";

// The i-th Hanzi of one of the two tables.
inline std::string Hanzi(const char* text, int i) { return std::string(text + 2 * i, 2); }
