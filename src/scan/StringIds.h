#pragma once
// String ids of the texts that came without one: dialogs, log rows of the
// scanners and the scan files, recovery, and the window's own messages. They
// sit in 62000-62999, clear of the string table's 57345 and 61206-61348 and
// of the command ids (32772-59411) that key the menu texts and prompts.
// English texts are in StringTable.cpp; every language module carries the
// same ids. "%1", "%2" in a text are filled by FillText (TextArgs.h).

#include <cstdint>

namespace tamsire::ids {

// The window and its messages.
inline constexpr uint32_t kNoValidDrive = 62000;        // "No Valid Logical Drive Found"
inline constexpr uint32_t kSelectDriveTitle = 62001;    // drive dialog title
inline constexpr uint32_t kOpenDiskImageTitle = 62002;  // file dialog title
inline constexpr uint32_t kDiskImages = 62003;          // file dialog filter name
inline constexpr uint32_t kAllFiles = 62004;            // file dialog filter name
inline constexpr uint32_t kCannotOpenForReading = 62005;  // %1 path, %2 system reason
inline constexpr uint32_t kNeedReadPermission = 62006;
inline constexpr uint32_t kNoSuchPartition = 62007;   // %1 image, %2 number
inline constexpr uint32_t kNoPartitionTable = 62008;  // %1 image
inline constexpr uint32_t kTooManyVolumes = 62009;
inline constexpr uint32_t kDriveSelected = 62010;  // log activity, %1 the drive or image
inline constexpr uint32_t kToolBarTitle = 62011;
inline constexpr uint32_t kOk = 62012;
inline constexpr uint32_t kCancel = 62013;
inline constexpr uint32_t kChooseDestination = 62014;  // recovery's folder dialog
inline constexpr uint32_t kHelpNotFound = 62015;       // %1 the help page's path
// Drives through UDisks2: columns of the drive list, and a refused open.
inline constexpr uint32_t kDriveLabel = 62020;
inline constexpr uint32_t kMountPoint = 62021;
inline constexpr uint32_t kDriveModel = 62022;
inline constexpr uint32_t kOpenRefused = 62023;    // %1 the device, %2 the system's reason
inline constexpr uint32_t kOpenRefusedHelp = 62024;  // %1 the device

// Partition choice of a whole-disk image.
inline constexpr uint32_t kSelectPartitionTitle = 62050;
inline constexpr uint32_t kChoosePartition = 62051;  // %1 image
inline constexpr uint32_t kPartition = 62052;
inline constexpr uint32_t kStart = 62053;
inline constexpr uint32_t kSectorNumber = 62054;  // %1 sector

// About box.
inline constexpr uint32_t kAboutTitle = 62060;
inline constexpr uint32_t kAboutLine = 62061;
inline constexpr uint32_t kSupportLink = 62062;
inline constexpr uint32_t kKnowledgeLink = 62063;
inline constexpr uint32_t kTicketLink = 62064;

// "File already exists".
inline constexpr uint32_t kFileExistsTitle = 62070;
inline constexpr uint32_t kFileNameLabel = 62071;
inline constexpr uint32_t kNewNameLabel = 62072;
inline constexpr uint32_t kRename = 62073;
inline constexpr uint32_t kOverwrite = 62074;

// Find.
inline constexpr uint32_t kFindTitle = 62080;
inline constexpr uint32_t kFindFileLabel = 62081;
inline constexpr uint32_t kMatchCase = 62082;

// Add FileFilter.
inline constexpr uint32_t kFilterTitle = 62090;
inline constexpr uint32_t kFilterBasis = 62091;
inline constexpr uint32_t kAddToList = 62092;
inline constexpr uint32_t kInclude = 62093;
inline constexpr uint32_t kExclude = 62094;

// File Mask.
inline constexpr uint32_t kMaskTitle = 62100;
inline constexpr uint32_t kFilesOfType = 62101;
inline constexpr uint32_t kMaskHint = 62102;
inline constexpr uint32_t kDeletedFiles = 62103;
inline constexpr uint32_t kExistingFiles = 62104;
inline constexpr uint32_t kSizeFrom = 62105;
inline constexpr uint32_t kSizeUpto = 62106;
inline constexpr uint32_t kKilobytes = 62107;
inline constexpr uint32_t kDate = 62108;
inline constexpr uint32_t kInTheLast = 62109;
inline constexpr uint32_t kMonths = 62110;
inline constexpr uint32_t kDays = 62111;
inline constexpr uint32_t kBetween = 62112;
inline constexpr uint32_t kAnd = 62113;

// Advance Settings.
inline constexpr uint32_t kSettingsTitle = 62130;
inline constexpr uint32_t kReadRetries = 62131;
inline constexpr uint32_t kReadSettingsGroup = 62132;
inline constexpr uint32_t kReadOneSector = 62133;
inline constexpr uint32_t kReadWholeBlock = 62134;
inline constexpr uint32_t kDefault = 62135;

// Log rows and captions of the FAT scanner.
inline constexpr uint32_t kComparingFatCopies = 62200;
inline constexpr uint32_t kIdenticalCopies = 62201;
inline constexpr uint32_t kMismatchInFatCopies = 62202;
inline constexpr uint32_t kVerifyingFat = 62203;
inline constexpr uint32_t kErrorFound = 62204;
inline constexpr uint32_t kLoadingFat = 62205;
inline constexpr uint32_t kCreatingDirectoryTree = 62206;
inline constexpr uint32_t kProcessAbortedShort = 62207;
inline constexpr uint32_t kProcessFailed = 62208;
inline constexpr uint32_t kChainCut = 62209;

// Log rows of the NTFS scanner.
inline constexpr uint32_t kAddingDeleted = 62220;
inline constexpr uint32_t kCheckingNtfsBootSector = 62221;
inline constexpr uint32_t kUnsupportedSectorSize = 62222;  // %1 bytes per sector
inline constexpr uint32_t kUnsupportedRecordSize = 62223;  // %1 bytes per record
inline constexpr uint32_t kUnsupportedWideMft = 62224;
inline constexpr uint32_t kUnsupportedClusterSize = 62225;  // %1 bytes per cluster

// Log rows and messages of scan information files.
inline constexpr uint32_t kSavingScanInfo = 62240;
inline constexpr uint32_t kOpeningScanInfo = 62241;
inline constexpr uint32_t kUnableToOpenScanFile = 62242;
inline constexpr uint32_t kNotValidScanFile = 62243;
inline constexpr uint32_t kNoScanInformation = 62244;
inline constexpr uint32_t kErrorOpeningFile = 62245;
inline constexpr uint32_t kUnableToSaveScanInfo = 62246;
inline constexpr uint32_t kErrorSavingFile = 62247;

// Recovery.
inline constexpr uint32_t kRecoveringFiles = 62260;
inline constexpr uint32_t kDestinationFolder = 62261;
inline constexpr uint32_t kNotRecovered = 62262;
inline constexpr uint32_t kRecoveredPartly = 62263;
inline constexpr uint32_t kMayBeOverwritten = 62264;
inline constexpr uint32_t kRecoveredWithWarning = 62265;
inline constexpr uint32_t kNamedStream = 62266;
inline constexpr uint32_t kNothingSelected = 62267;
inline constexpr uint32_t kNoScanToRecover = 62268;
inline constexpr uint32_t kDriveUnavailable = 62269;
inline constexpr uint32_t kStreamWrittenAs = 62270;      // %1 stream, %2 file name
inline constexpr uint32_t kCannotCreateFile = 62271;     // %1 the system's reason
inline constexpr uint32_t kWriteFailed = 62272;          // %1 the system's reason
inline constexpr uint32_t kBytesRecovered = 62273;       // %1 good bytes, %2 expected
inline constexpr uint32_t kPartOutsideVolume = 62274;    // appended to kBytesRecovered
inline constexpr uint32_t kMissingBytesZero = 62275;     // appended to kBytesRecovered
inline constexpr uint32_t kClustersInUse = 62276;        // %1 clusters
inline constexpr uint32_t kRecoverySummary = 62277;      // %1 files, %2 bytes, %3 warned, %4 failed, %5 folders
inline constexpr uint32_t kRecoverySummaryStreams = 62278;  // as 62277, %6 named streams
inline constexpr uint32_t kNoDestination = 62279;
inline constexpr uint32_t kCannotCreateDestination = 62280;  // %1 folder, %2 reason
inline constexpr uint32_t kNotAFolder = 62281;               // %1 path
inline constexpr uint32_t kDestinationOnSource = 62282;      // %1 folder, %2 source
inline constexpr uint32_t kDestinationOnSourceThrough = 62283;  // %1 folder, %2 source, %3 device
inline constexpr uint32_t kNoDataCluster = 62284;
inline constexpr uint32_t kFatUnreadable = 62285;
inline constexpr uint32_t kExtensionRecordMissing = 62286;  // %1 record number
inline constexpr uint32_t kRecordUnreadable = 62287;        // %1 record number
inline constexpr uint32_t kRecordNowFolder = 62288;         // %1 record number
inline constexpr uint32_t kRecordReused = 62289;            // %1 record number
inline constexpr uint32_t kRecordReusedBy = 62290;          // %1 record number, %2 the other file's name
inline constexpr uint32_t kSizeDiffers = 62291;             // %1 record's size, %2 listed size
inline constexpr uint32_t kNoDataAttribute = 62292;
inline constexpr uint32_t kRunListDamaged = 62293;
inline constexpr uint32_t kClusterSizeUnknown = 62294;
inline constexpr uint32_t kEncrypted = 62295;
inline constexpr uint32_t kCompressionUnitBad = 62296;
inline constexpr uint32_t kCompressedDamaged = 62297;
inline constexpr uint32_t kFoldersNotCreated = 62298;  // %1 folders; appended to the recovery summary
// Trusting what recovery reads and writes.
inline constexpr uint32_t kDestinationUnproven = 62700;  // %1 folder, %2 its mount, %3 source
inline constexpr uint32_t kUnprovenOptionHint = 62701;   // %1 the command-line option
inline constexpr uint32_t kUnprovenGoingAhead = 62702;
inline constexpr uint32_t kUnprovenQuestion = 62703;     // %1 the reason (62700)
inline constexpr uint32_t kLocateScannedVolume = 62704;  // %1 the path the scan file remembers
inline constexpr uint32_t kNoDeletedFound = 62705;
inline constexpr uint32_t kSourceShorterThanVolume = 62706;  // %1 source, %2 readable bytes, %3 volume bytes
inline constexpr uint32_t kSourceShort = 62707;
inline constexpr uint32_t kFilterOnly = 62708;    // %1 the filter texts, %2 files left out
inline constexpr uint32_t kFilterExcept = 62709;  // %1 the filter texts, %2 files left out
inline constexpr uint32_t kRecoverProgress = 62710;  // %1 files done, %2 of files, %3 MB written, %4 MB in all
inline constexpr uint32_t kSummaryTitle = 62711;
inline constexpr uint32_t kSummaryRecovered = 62712;
inline constexpr uint32_t kSummaryPartly = 62713;
inline constexpr uint32_t kSummaryNotRecovered = 62714;
inline constexpr uint32_t kSummaryDestination = 62715;
inline constexpr uint32_t kSummaryOpenFolder = 62716;
inline constexpr uint32_t kSummaryFilesBytes = 62717;  // %1 files, %2 bytes
inline constexpr uint32_t kSummaryStopped = 62718;
inline constexpr uint32_t kSummaryFilter = 62719;

// Log rows of the exFAT scanner and the probe's names for volumes we do not read.
inline constexpr uint32_t kExFatBackupBootRegion = 62600;
inline constexpr uint32_t kExFatFatUnreadable = 62601;
inline constexpr uint32_t kExFatDamagedSets = 62602;     // %1 entry sets
inline constexpr uint32_t kExFatBitmapShort = 62603;     // %1 clusters covered, %2 cluster count
inline constexpr uint32_t kExFatNoBitmap = 62604;
inline constexpr uint32_t kForeignFileSystemAn = 62605;  // %1 the file system's name ("an ext4 ...")
inline constexpr uint32_t kForeignFileSystemA = 62606;   // %1 the file system's name ("a btrfs ...")
// Conditions of deleted files and the preview.
inline constexpr uint32_t kConditionColumn = 62400;
inline constexpr uint32_t kConditionGood = 62401;
inline constexpr uint32_t kConditionPartial = 62402;
inline constexpr uint32_t kConditionOverwritten = 62403;
inline constexpr uint32_t kConditionUnknown = 62404;
inline constexpr uint32_t kGoodConditionOnly = 62405;
inline constexpr uint32_t kPreviewTitle = 62406;
inline constexpr uint32_t kPreviewReading = 62407;
inline constexpr uint32_t kPreviewUnreadable = 62408;  // %1 unreadable bytes, %2 bytes read
inline constexpr uint32_t kPreviewNothing = 62409;
inline constexpr uint32_t kPreviewFirstBytes = 62410;  // %1 bytes shown, %2 the file's size
inline constexpr uint32_t kConditionTip = 62411;       // %1 the condition
inline constexpr uint32_t kPreviewFailed = 62412;      // %1 why

// Sources that cannot be opened: disk image containers.
inline constexpr uint32_t kSourceDamaged = 62450;        // %1 path, %2 format, %3 what the library said
inline constexpr uint32_t kSourceEncrypted = 62451;      // %1 path, %2 format
inline constexpr uint32_t kSourceParentMissing = 62452;  // %1 path, %2 format, %3 the parent's name
inline constexpr uint32_t kSourceNeedsParent = 62453;    // %1 path, %2 format
inline constexpr uint32_t kSourceExtentMissing = 62454;  // %1 path, %2 format, %3 what the library said
inline constexpr uint32_t kSourceUnsupported = 62455;    // %1 path, %2 format, %3 why
inline constexpr uint32_t kSourceWrongParent = 62456;    // %1 path, %2 format, %3 the parent found

// Menu titles without a command id, in the menu section of a module.
inline constexpr int kMenuDrive = 62900;
inline constexpr int kMenuFile = 62901;
inline constexpr int kMenuTools = 62902;
inline constexpr int kMenuView = 62903;
inline constexpr int kMenuArrange = 62904;
inline constexpr int kMenuLanguage = 62905;
inline constexpr int kMenuHelp = 62906;

}  // namespace tamsire::ids
