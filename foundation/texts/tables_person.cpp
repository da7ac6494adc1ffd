// Caption tables of the person page.
#include "foundation/texts/texts_internal.h"

namespace texts::detail {
namespace {

// Rows without literals carry no text: the control keeps its own caption.
// The two photo-guidance panels share their texts (Label34-Label60 and
// Label62-Label82); the second one differs in two English texts.
constexpr Row kLabelRows[] = {
    {"Label_PageTNum", "共0页", "0 pages"},
    {"Label_RecordT", "共0条", "0 pieces "},
    {"Label_GD1", nullptr, nullptr},
    {"Label_GD2", nullptr, nullptr},
    {"Label_GD3", nullptr, nullptr},
    {"Label1", nullptr, nullptr},
    {"Label10", "企业：", "企业："},
    {"Label24", nullptr, nullptr},
    {"Label15", nullptr, nullptr},
    {"Label2", nullptr, nullptr},
    {"Label11", "人员类型：", "人员类型："},
    {"Label21", nullptr, nullptr},
    {"Label13", nullptr, nullptr},
    {"Label9", nullptr, nullptr},
    {"Label8", nullptr, nullptr},
    {"Label14", nullptr, nullptr},
    {"Label3", nullptr, nullptr},
    {"Label5", nullptr, nullptr},
    {"Label6", nullptr, nullptr},
    {"Label22", nullptr, nullptr},
    {"Label42", nullptr, nullptr},
    {"Label7", nullptr, nullptr},
    {"Label16", nullptr, nullptr},
    {"Label4", nullptr, nullptr},
    {"Label18", nullptr, nullptr},
    {"Label84", "基础信息", "Basic information"},
    {"Label17", "添加人员", "Add people"},
    {"Label17_1", "( * 为必填内容)", "( * Mandatory field)"},
    {"Label12", "人员类型", "人员类型"},
    {"Label26", nullptr, nullptr},
    {"Label19", "企业：", "企业："},
    {"Label20", "人员类型：", "人员类型："},
    {"Label33", nullptr, nullptr},
    {"Label23", "人员导入", "Personnel import"},
    {"Label43", nullptr, nullptr},
    {"Label44", nullptr, nullptr},
    {"Label45", nullptr, nullptr},
    {"Label83", "将要导入的人脸图片文件夹与要导入的人员信息CSV文件保持同一目录；", "Keep the face image folder to be imported and the personnel information files to be\rimported in the same directory;"},
    {"Label85", "人员导入", "Personnel import"},
    {"Label86", nullptr, nullptr},
    {"Label87", nullptr, nullptr},
    {"Label88", nullptr, nullptr},
    {"Label89", nullptr, nullptr},
    {"Label25", nullptr, nullptr},
    {"Label34", "低头", "Look\rdown"},
    {"Label35", "抬头", "Look up"},
    {"Label36", "偏头", "Look\raside"},
    {"Label37", "侧脸", "Side face"},
    {"Label38", "打电话", "Call up"},
    {"Label39", "模糊", "Blurry"},
    {"Label40", "明暗不均", "Uneven light\rand shade"},
    {"Label41", "面部太黑", "Face too\rdark"},
    {"Label48", "表情夸张", "Exaggerated\rexpression"},
    {"Label49", "多个人脸", "Multiple\rfaces"},
    {"Label50", "面部不完整", "Face\rincomplete"},
    {"Label51", "分辨率过低", "Resolution\rtoo low"},
    {"Label52", "注册照片示例", "Example of registered photos"},
    {"Label53", "照片要求：\r大小不大于4M;\r照片像素不低于100;\r人脸大小占整张图片1/3以上;", "Photo requirements：\rThe size is not greater than 4M;\rPhoto pixels are not less than100;\rFace size accounts for more than 1/3;"},
    {"Label54", "简单背景", "Simple background"},
    {"Label55", "正脸", "Front face"},
    {"Label56", "表情正常", "Normal expression"},
    {"Label57", "镜片无反光", "No len reflection "},
    {"Label58", "面部光源强度适中", "Moderate light on face"},
    {"Label59", "面部明暗均匀", "Uniform light and\rshadeon on face"},
    {"Label60", "可能导致无法识别的照片", "Unrecognized photo may be resulted"},
    {"Label62", "低头", "Look\rdown"},
    {"Label63", "抬头", "Look up"},
    {"Label64", "偏头", "Look\raside"},
    {"Label65", "侧脸", "Side face"},
    {"Label66", "打电话", "Call up"},
    {"Label67", "模糊", "Blurry"},
    {"Label68", "明暗不均", "Uneven light\rand shade"},
    {"Label69", "面部太黑", "Face too\rdark"},
    {"Label70", "表情夸张", "Exaggerated\rexpression"},
    {"Label71", "多个人脸", "Multiple\rfaces"},
    {"Label72", "面部不完整", "Face\rincomplete"},
    {"Label73", "分辨率过低", "Resolution\rtoo low"},
    {"Label74", "注册照片示例", "Example of registered photos"},
    {"Label75", "照片要求：\r大小不大于4M;\r照片像素不低于100;\r人脸大小占整张图片1/3以上;", "Photo requirements：\rThe size is not greater than 4M;\rPhoto pixels are not less than100;\rFace size accounts for more than 1/3;"},
    {"Label76", "简单背景", "Simple background"},
    {"Label77", "正脸", "Front face"},
    {"Label78", "表情正常", "Normal expression"},
    {"Label79", "镜片无反光", "No len reflection"},
    {"Label80", "面部光源强度适中", "Moderate light on face"},
    {"Label81", "面部明暗均匀", "Uniform light and\rshade on face"},
    {"Label82", "可能导致无法识别的照片", "Unrecognized photo may be resulted"},
};

// The last row has neither key nor text.
constexpr Row kButtonRows[] = {
    {"RzBitBtn2", "查 询", "Query"},
    {"RzBitBtn4", "重 置", "Reset"},
    {"RzPanel6", nullptr, nullptr},
    {"GroupBox19", nullptr, nullptr},
    {"GroupBox18", nullptr, nullptr},
    {"CheckBox13", nullptr, nullptr},
    {"CheckBox15", nullptr, nullptr},
    {"CheckBox2", nullptr, nullptr},
    {"RzBBtn_1AllSave", "继续新增", "Continue add"},
    {"RzBBtn1_Save", "保存", "Save"},
    {"RzBitBtn121", nullptr, nullptr},
    {"RzBBtn_1EditSave", nullptr, nullptr},
    {"RzBBtn_AllSave", "继续新增", "Continue add"},
    {"RzBBtn_Save", "保存", "Save"},
    {"RzBBtn_EditSave", nullptr, nullptr},
    {"RzBitBtn21", nullptr, nullptr},
    {"RzPanel4", nullptr, nullptr},
    {"RzPanel1", "", ""},
    {"CheckBox_School", "是否住校", "is Live on campus?"},
    {"RzBmpButton5", "拍  照", "Take photo"},
    {"RzBmpButton6", "本地上传", "Upload photo"},
    {"RzBmpButton7", "设备采集", "Device photo"},
    {"btnReadIDC", "读取证件信息", "Read ID information"},
    {"GroupBox17", "新建类型", "新建类型"},
    {"Button10", nullptr, nullptr},
    {"Button11", nullptr, nullptr},
    {"Button12", nullptr, nullptr},
    {"RzBitBtn8", "开始导入", "Start importing"},
    {"RzBitBtn9", nullptr, nullptr},
    {"RzBmpButton22", nullptr, nullptr},
    {"RzBmpButton23", nullptr, nullptr},
    {"RzBmpButton3", "下载导入模板", "Download template"},
    {"RzBitBtn11", "开始导入", "Start importing"},
    {"RzBitBtn12", nullptr, nullptr},
    {"RzBitBtn13", nullptr, nullptr},
    {"RzBitBtn14", nullptr, nullptr},
    {"RzBmpButton27", "下载导入模板", "Download import template"},
    {"SnapShot", nullptr, nullptr},
    {"SnapShot_1", nullptr, nullptr},
    {"SnapShot_2", nullptr, nullptr},
    {"rzchckbxPer", nullptr, nullptr},
    {"rzchckbxPic", nullptr, nullptr},
    {"RzPanel43", nullptr, nullptr},
    {"RzBitBtn6", nullptr, nullptr},
    {"RzBitBtn7", nullptr, nullptr},
    {"RzBitBt1n2", nullptr, nullptr},
    {"SnapSh2ot", nullptr, nullptr},
    {"RzBitBt2n1", nullptr, nullptr},
    {"RzBitBt2n3", nullptr, nullptr},
    {"RzP5_3", nullptr, nullptr},
    {"RzBBtnUrl_1", nullptr, nullptr},
    {"RzBBtnUrl_2", nullptr, nullptr},
    {"RzBBtnUrl_3", nullptr, nullptr},
    {"RzBBtnUrl_4", nullptr, nullptr},
    {"RzBitBtn10", nullptr, nullptr},
    {"", nullptr, nullptr},
};

constexpr Row kPersonEditSelectPass[] = {
    {"", "所有通行模式", "All access modes"},
    {"", "人脸模式", "Face mode"},
    {"", "刷卡模式", "Swipe mode"},
    {"", "人脸或刷卡模式", "Face or card scan mode"},
    {"", "人脸+刷卡模式", "Face and card scan mode"},
    {"", "人脸+身份证模式", "Face and ID card mode"},
    {"", "人脸+身份证白名单模式", "Face and ID card whitelist"},
};
constexpr Row kPersonRzCBoxPhone[] = {
    {"", "所有人员", "All personnel"},
    {"", "有人脸照片", "Photo with face"},
    {"", "无人脸照片", "Photo with no face"},
};
constexpr Row kPersonRzCBoxPageNum[] = {
    {"", "10条/页", "10/Piece"},
    {"", "15条/页", "15/Piece"},
    {"", "25条/页", "25/Piece"},
    {"", "50条/页", "50/Piece"},
};

constexpr ComboRow kComboRows[] = {
    {"Edit_SelectPass", kPersonEditSelectPass},
    {"RzCBox_Phone", kPersonRzCBoxPhone},
    {"RzCBox_PageNum", kPersonRzCBoxPageNum},
};

// Per_Address1 and Per_Address2 take the scene's captions (filled by the loader).
constexpr Row kGridColumns[] = {
    {"RecNo", "序号", "No."},
    {"Per_PathPic11", "照片", "Photo"},
    {"Per_PersonCode", "人员编号", "PersonnelID"},
    {"Per_Name", "人员姓名", "Person name"},
    {"Per_ID", "身份证号码", "ID number"},
    {"Per_IdNum", "卡片编号", "Card number"},
    {"Per_Address1", nullptr, nullptr},
    {"Per_Address2", nullptr, nullptr},
    {"Per_InOutMode", "通行模式", "Passage mode"},
};

constexpr GridRow kGridRows[] = {{"DBGridEh1", kGridColumns}};

// Texts 0, 1, 4, 5, 13 and 14 are made from the scene's captions by the loader.
constexpr NumberedRow kTextRows[] = {
    {2, "姓名/编号", "Name / Number"},
    {3, "身份证号", "ID number"},
    {6, "共", ""},
    {7, "页", " pages"},
    {8, "条", " rows"},
    {9, "添加人员", "Add people"},
    {10, "编辑人员", "Editor"},
    {11, "读取证件信息", "Read ID information"},
    {12, "正在读取...", "Reading"},
    {15, "所有人员", "All personnel"},
};

}  // namespace

const std::span<const Row> kPersonLabels{kLabelRows};
const std::span<const Row> kPersonButtons{kButtonRows};
const std::span<const ComboRow> kPersonCombos{kComboRows};
const std::span<const GridRow> kPersonGrids{kGridRows};
const std::span<const NumberedRow> kPersonPageTexts{kTextRows};

}  // namespace texts::detail
