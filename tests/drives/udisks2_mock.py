#!/usr/bin/python3
"""A stand-in for the UDisks2 daemon on a private system bus, for the drive
tests. It offers the parts of the interface the window uses: the object
manager with block devices, partitions, file systems and drives, the
InterfacesAdded/InterfacesRemoved signals, and Block.OpenDevice /
Block.OpenForBackup handing over a read-only descriptor of IMAGE.

  /dev/sdx1  FAT16 "HOLIDAY", mounted: OpenDevice hands IMAGE over
  /dev/sdx2  NTFS: the user refuses (NotAuthorizedDismissed)
  /dev/sdx3  FAT16 on an older daemon: no OpenDevice, OpenForBackup works
  /dev/sdx   the disk itself, with a partition table (not offered)
  /dev/sr0   an optical drive (not offered)

The control interface org.tamsire.Mock at /org/tamsire/Mock has Plug() and
Unplug() (a USB stick /dev/sdy1 comes and goes). Every open is written to
LOG as "METHOD DEVICE MODE".
"""
import argparse
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ROOT = '/org/freedesktop/UDisks2'
OM = 'org.freedesktop.DBus.ObjectManager'
BLOCK = 'org.freedesktop.UDisks2.Block'
DRIVE = 'org.freedesktop.UDisks2.Drive'
FS = 'org.freedesktop.UDisks2.Filesystem'
PART = 'org.freedesktop.UDisks2.Partition'
TABLE = 'org.freedesktop.UDisks2.PartitionTable'


def ay(text):
    return dbus.Array([dbus.Byte(b) for b in text.encode() + b'\0'], signature='y')


def block(device, size, drive, fstype='', version='', label=''):
    return {
        'Device': ay(device), 'PreferredDevice': ay(device), 'Size': dbus.UInt64(size),
        'IdUsage': 'filesystem' if fstype else '', 'IdType': fstype, 'IdVersion': version,
        'IdLabel': label, 'Drive': dbus.ObjectPath(drive), 'ReadOnly': False, 'HintIgnore': False,
    }


def drive(vendor, model, removable, optical=False):
    return {'Vendor': vendor, 'Model': model, 'Removable': removable, 'MediaRemovable': removable,
            'Optical': optical, 'Size': dbus.UInt64(8 << 30)}


def fs(*points):
    return {'MountPoints': dbus.Array([ay(p) for p in points], signature='ay')}


class Manager(dbus.service.Object):
    def __init__(self, bus, image, log):
        super().__init__(bus, ROOT)
        self.image = image
        self.log = log
        size = os.path.getsize(image)
        usb = ROOT + '/drives/Kingston_DataTraveler_3_0'
        dvd = ROOT + '/drives/HL_DT_ST_DVDRAM'
        self.objects = {
            usb: {DRIVE: drive('Kingston', 'DataTraveler 3.0', True)},
            dvd: {DRIVE: drive('HL-DT-ST', 'DVDRAM GH24NSD1', True, optical=True)},
            ROOT + '/block_devices/sdx': {BLOCK: block('/dev/sdx', 8 << 30, usb), TABLE: {}},
            ROOT + '/block_devices/sdx1': {BLOCK: block('/dev/sdx1', size, usb, 'vfat', 'FAT16', 'HOLIDAY'),
                                           PART: {'Number': dbus.UInt32(1)}, FS: fs('/media/user/HOLIDAY')},
            ROOT + '/block_devices/sdx2': {BLOCK: block('/dev/sdx2', 3 << 30, usb, 'ntfs', '', 'Backup'),
                                           PART: {'Number': dbus.UInt32(2)}, FS: fs()},
            ROOT + '/block_devices/sdx3': {BLOCK: block('/dev/sdx3', size, usb, 'vfat', 'FAT16', 'OLD'),
                                           PART: {'Number': dbus.UInt32(3)}, FS: fs()},
            ROOT + '/block_devices/sr0': {BLOCK: block('/dev/sr0', 700 << 20, dvd, 'iso9660', '', 'CD')},
        }
        self.blocks = {}
        for path in self.objects:
            if BLOCK in self.objects[path]:
                self.blocks[path] = Block(bus, path, self)

    def device_of(self, path):
        return bytes(self.objects[path][BLOCK]['Device'][:-1]).decode()

    def record(self, line):
        with open(self.log, 'a') as out:
            out.write(line + '\n')

    @dbus.service.method(OM, out_signature='a{oa{sa{sv}}}')
    def GetManagedObjects(self):
        return {dbus.ObjectPath(p): {i: dbus.Dictionary(v, signature='sv') for i, v in ifs.items()}
                for p, ifs in self.objects.items()}

    @dbus.service.signal(OM, signature='oa{sa{sv}}')
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OM, signature='oas')
    def InterfacesRemoved(self, path, interfaces):
        pass


class Block(dbus.service.Object):
    def __init__(self, bus, path, manager):
        super().__init__(bus, path)
        self.path = path
        self.manager = manager

    def hand_over(self, method, mode):
        device = self.manager.device_of(self.path)
        self.manager.record('%s %s %s' % (method, device, mode))
        if device == '/dev/sdx2':
            raise dbus.exceptions.DBusException(
                'Not authorized to perform operation', name='org.freedesktop.UDisks2.Error.NotAuthorizedDismissed')
        if device == '/dev/sr0':
            raise dbus.exceptions.DBusException('No medium found', name='org.freedesktop.UDisks2.Error.Failed')
        # The daemon runs as root: the user could not open this file itself.
        return dbus.types.UnixFd(os.open(self.manager.image, os.O_RDONLY | os.O_CLOEXEC))

    @dbus.service.method(BLOCK, in_signature='sa{sv}', out_signature='h')
    def OpenDevice(self, mode, options):
        if self.manager.device_of(self.path) == '/dev/sdx3':
            raise dbus.exceptions.DBusException(
                'No such method "OpenDevice"', name='org.freedesktop.DBus.Error.UnknownMethod')
        return self.hand_over('OpenDevice', mode)

    @dbus.service.method(BLOCK, in_signature='a{sv}', out_signature='h')
    def OpenForBackup(self, options):
        return self.hand_over('OpenForBackup', 'r')


class Control(dbus.service.Object):
    def __init__(self, bus, manager):
        super().__init__(bus, '/org/tamsire/Mock')
        self.manager = manager
        self.path = ROOT + '/block_devices/sdy1'

    @dbus.service.method('org.tamsire.Mock')
    def Plug(self):
        stick = ROOT + '/drives/SanDisk_Cruzer'
        self.manager.objects[stick] = {DRIVE: drive('SanDisk', 'Cruzer Blade', True)}
        self.manager.objects[self.path] = {
            BLOCK: block('/dev/sdy1', 16 << 30, stick, 'vfat', 'FAT32', 'STICK'),
            PART: {'Number': dbus.UInt32(1)}, FS: fs()}
        self.manager.InterfacesAdded(dbus.ObjectPath(self.path),
                                     {i: dbus.Dictionary(v, signature='sv')
                                      for i, v in self.manager.objects[self.path].items()})

    @dbus.service.method('org.tamsire.Mock')
    def Unplug(self):
        interfaces = list(self.manager.objects.pop(self.path, {}).keys())
        self.manager.InterfacesRemoved(dbus.ObjectPath(self.path), dbus.Array(interfaces, signature='s'))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--image', required=True)
    parser.add_argument('--log', required=True)
    parser.add_argument('--address', required=True)
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    manager = Manager(bus, args.image, args.log)
    Control(bus, manager)
    name = dbus.service.BusName('org.freedesktop.UDisks2', bus)
    print('ready', flush=True)
    GLib.MainLoop().run()
    del name


if __name__ == '__main__':
    sys.exit(main())
