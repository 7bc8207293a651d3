"""Log functions of the package: every message goes to the log manager of velmar.brisel."""

import logging
import os

import velmar.brisel as bw

DEBUG_LOG = True

logging.basicConfig(level=logging.WARNING, format="%(asctime)s %(name)s %(levelname)s: %(message)s")


def log_c(msg: str):
    bw.log_encoder(msg, bw.log_level_type.critical)


def log_e(msg: str):
    bw.log_encoder(msg, bw.log_level_type.error)


def log_w(msg: str):
    bw.log_encoder(msg, bw.log_level_type.warning)


def log_i(msg: str):
    bw.log_encoder(msg, bw.log_level_type.info)


def log_d(msg: str):
    bw.log_encoder(msg, bw.log_level_type.debug)


def log_t(msg: str):
    bw.log_encoder(msg, bw.log_level_type.trace)
